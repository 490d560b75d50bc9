import { DEEP_LINK_MISSING_NOTICE, DEEP_LINK_PATTERN } from '../platform/constants';

/**
 * The notebook id of the first URL of a deep-link list, or null when there is
 * none or it does not match `folioverse://open/<id>` (anything after the id is
 * ignored).
 */
export function deepLinkNotebookId(urls: readonly string[] | null | undefined): string | null {
  const first = urls?.[0] ?? '';
  return DEEP_LINK_PATTERN.exec(first)?.[1] ?? null;
}

export interface DeepLinkActions {
  findNotebook(id: string): Promise<{ deletedAt?: number } | undefined>;
  markOpened(id: string): Promise<void>;
  openCover(id: string): void;
  showNotice(text: string): void;
}

/**
 * Opens the cover of the linked notebook from any screen, or says that it is
 * not here (missing or in the trash).
 */
export async function handleDeepLinks(urls: readonly string[] | null | undefined, actions: DeepLinkActions) {
  const id = deepLinkNotebookId(urls);
  if (id === null) return;
  const notebook = await actions.findNotebook(id);
  if (!notebook || notebook.deletedAt !== undefined) {
    actions.showNotice(DEEP_LINK_MISSING_NOTICE);
    return;
  }
  // Only the shelf's order of recent notebooks: opening goes on without it.
  actions.markOpened(id).catch(() => undefined);
  actions.openCover(id);
}

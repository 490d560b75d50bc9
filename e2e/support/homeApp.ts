import type { Browser, BrowserContext, Page } from 'playwright-core';
import { appUrl, collectErrors } from './browser';

/**
 * The store as the test build exposes it (web/undo/storeTestHook.ts).
 * The members named here are the ones the shelf's tests use; the hook has more.
 */
export interface StoreHook {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  [member: string]: any;
  db: {
    notebooks: {
      toArray(): Promise<StoredNotebook[]>;
      get(id: string): Promise<StoredNotebook | undefined>;
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      [member: string]: any;
    };
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    [table: string]: any;
  };
  createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<{ id: string; title: string }>;
  updateNotebook(id: string, changes: Record<string, unknown>): Promise<void>;
  trashNotebook(id: string): Promise<void>;
  markOpened(id: string): Promise<void>;
  insertPage(notebookId: string): Promise<{ id: string }>;
  updatePage(pageId: string, changes: Record<string, unknown>): Promise<void>;
  loadPages(notebookId: string): Promise<{ id: string; contentHTML: string }[]>;
  buildBackup(id: string): Promise<Blob>;
  deleteNotebookForever(id: string): Promise<void>;
}

export interface StoredNotebook {
  id: string;
  title: string;
  owner: string;
  startDate: string;
  theme: string;
  deletedAt?: number;
  coverImage?: Blob;
  updatedAt: number;
  lineSpacing?: number;
  marginInset?: number;
  showRuledLines?: boolean;
}

declare global {
  interface Window {
    __folioStore: StoreHook;
  }
}

export interface AppPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

/** The app in a context of its own (a fresh database), on the home screen. */
export async function openApp(
  browser: Browser,
  {
    clock = false,
    reduceMotion = false,
    viewport,
  }: { clock?: boolean; reduceMotion?: boolean; viewport?: { width: number; height: number } } = {},
): Promise<AppPage> {
  const context = await browser.newContext(viewport ? { viewport } : {});
  const page = await context.newPage();
  const errors = collectErrors(page);
  if (clock) await page.clock.install();
  if (reduceMotion) await page.addInitScript(() => localStorage.setItem('reduceMotion', '1'));
  await page.goto(appUrl('/'));
  await page.locator('main.home').waitFor();
  await page.waitForFunction(() => '__folioStore' in window);
  return { context, page, errors };
}

/** Notebooks made in the store, in order (each one a little newer); gives their ids. */
export async function addNotebooks(page: Page, specs: { title: string; owner?: string; text?: string }[]) {
  return page.evaluate(async (list) => {
    const ids: string[] = [];
    for (const spec of list) {
      const nb = await window.__folioStore.createNotebook(spec.title, spec.owner ?? '', '', 'classic');
      if (spec.text) {
        const [first] = await window.__folioStore.loadPages(nb.id);
        await window.__folioStore.updatePage((first as unknown as { id: string }).id, { contentHTML: `<p>${spec.text}</p>` });
      }
      ids.push(nb.id);
      await new Promise((resolve) => setTimeout(resolve, 2));
    }
    return ids;
  }, specs);
}

export function storedTitles(page: Page): Promise<string[]> {
  return page.evaluate(async () => (await window.__folioStore.db.notebooks.toArray()).map((n) => n.title).sort());
}

import { UNSAVED_PAGE_TEXT_EVENT } from './constants';

/**
 * Text of a page that could not be written because the page changed in the
 * same place meanwhile. The user gets it back from the root's banner.
 */
export interface UnsavedPageText {
  pageId: string;
  /** The page HTML that was not written. */
  html: string;
}

/** Hands text that could not be saved to whoever shows it to the user. */
export function reportUnsavedPageText(detail: UnsavedPageText): void {
  window.dispatchEvent(new CustomEvent<UnsavedPageText>(UNSAVED_PAGE_TEXT_EVENT, { detail }));
}

/** Calls `handler` for every report until the returned cleanup runs. */
export function listenUnsavedPageText(handler: (detail: UnsavedPageText) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<UnsavedPageText>).detail);
  window.addEventListener(UNSAVED_PAGE_TEXT_EVENT, listener);
  return () => window.removeEventListener(UNSAVED_PAGE_TEXT_EVENT, listener);
}

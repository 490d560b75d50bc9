import { reloadedHtml } from '../document/schema';
import { db } from './db';
import { updatePage } from './pages';

/**
 * Whether two stored texts show the same page once loaded: an empty record
 * and the empty paragraph an editor saves for it are one page.
 */
export function readAlike(a: string, b: string): boolean {
  return a === b || reloadedHtml(a) === reloadedHtml(b);
}

const same = (a: string, b: string) => a === b;

/**
 * Writes a page's text only while its record still holds `expected` (as
 * `matches` compares, byte for byte unless given), in one transaction, so a
 * write that came in between is never overwritten. `along`, the text of
 * another page, is written in the same transaction when the write takes
 * place. Resolves to whether it wrote.
 */
export async function replacePageText(
  pageId: string,
  expected: string,
  contentHTML: string,
  along?: { pageId: string; html: string },
  matches: (stored: string, expected: string) => boolean = same,
): Promise<boolean> {
  return db.transaction('rw', db.pages, async () => {
    const page = await db.pages.get(pageId);
    if (!page || !matches(page.contentHTML, expected)) return false;
    if (along) await updatePage(along.pageId, { contentHTML: along.html });
    await updatePage(pageId, { contentHTML });
    return true;
  });
}

/** The page's stored text; null when the page is gone. */
export async function readPageText(pageId: string): Promise<string | null> {
  return (await db.pages.get(pageId))?.contentHTML ?? null;
}

/** When the page's record was last changed; null when the page is gone. */
export async function storedPageAt(pageId: string): Promise<number | null> {
  return (await db.pages.get(pageId))?.updatedAt ?? null;
}

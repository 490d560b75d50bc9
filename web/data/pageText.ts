import { htmlToDocKeepingSpaces, pageSchema } from '../editor/schema';
import { db } from './db';
import { docKey } from './editorHistory';
import { updatePage } from './pages';

const loaded = (html: string) => docKey(htmlToDocKeepingSpaces(pageSchema(), html || '<p></p>').toJSON());

/// Whether two stored texts show the same page once loaded: an empty record
/// and the empty paragraph an editor saves for it are one page, as are an
/// unset style and an empty one.
export function readAlike(a: string, b: string): boolean {
  return a === b || loaded(a) === loaded(b);
}

const same = (a: string, b: string) => a === b;

/// Writes a page's text only while its record still holds `expected` (as
/// `matches` compares, byte for byte unless given), in one transaction, so a
/// write that came in between is never overwritten. Resolves to whether it
/// wrote.
export async function replacePageText(
  pageId: string,
  expected: string,
  contentHTML: string,
  matches: (stored: string, expected: string) => boolean = same,
): Promise<boolean> {
  return db.transaction('rw', db.pages, async () => {
    const page = await db.pages.get(pageId);
    if (!page || !matches(page.contentHTML, expected)) return false;
    await updatePage(pageId, { contentHTML });
    return true;
  });
}

/// The page's stored text; null when the page is gone.
export async function readPageText(pageId: string): Promise<string | null> {
  return (await db.pages.get(pageId))?.contentHTML ?? null;
}

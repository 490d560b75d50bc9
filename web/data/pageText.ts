import { db } from './db';
import { updatePage } from './pages';

/// Writes a page's text only while its record still holds `expected`, in
/// one transaction, so a write that came in between is never overwritten.
/// `along`, the text of another page, is written in the same transaction
/// when the write takes place. Resolves to whether it wrote.
export async function replacePageText(
  pageId: string,
  expected: string,
  contentHTML: string,
  along?: { pageId: string; html: string },
): Promise<boolean> {
  return db.transaction('rw', db.pages, async () => {
    const page = await db.pages.get(pageId);
    if (!page || page.contentHTML !== expected) return false;
    if (along) await updatePage(along.pageId, { contentHTML: along.html });
    await updatePage(pageId, { contentHTML });
    return true;
  });
}

/// The page's stored text; null when the page is gone.
export async function readPageText(pageId: string): Promise<string | null> {
  return (await db.pages.get(pageId))?.contentHTML ?? null;
}

// Text the flow moves into the record of a page that is not on screen.

import { prependOverflow } from '../editor/pagination/flow';
import { pageSchema } from '../editor/schema';
import { db } from './db';
import { claimFlow, recordStoredText, trackFlowWrite } from './journal';
import { updatePage } from './pages';

/// Puts overflow that a page editor handed over (`html`, exactly as handed
/// over) at the start of the record of `pageId`, in one transaction, and
/// makes it one undo step with the cut it came from. Resolves to whether the
/// page existed and was written.
export function prependOverflowToPage(pageId: string, html: string): Promise<boolean> {
  const grp = claimFlow(html);
  return trackFlowWrite(
    (async () => {
      const written = await db.transaction('rw', db.pages, async () => {
        const page = await db.pages.get(pageId);
        if (!page) return null;
        const after = prependOverflow(pageSchema(), html, page.contentHTML);
        await updatePage(pageId, { contentHTML: after });
        return { before: page.contentHTML, after };
      });
      if (written) recordStoredText(pageId, written, grp);
      return written !== null;
    })(),
  );
}

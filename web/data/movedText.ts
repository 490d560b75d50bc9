// Text the flow moves into the record of a page that is not on screen.

import { prependOverflow } from '../editor/pagination/flow';
import type { StoredCut } from '../editor/pagination/storedFlow';
import { pageSchema } from '../document/schema';
import { db } from './db';
import { claimFlow, handOverInFlow, recordStoredText, trackFlowWrite } from './journal';
import { updatePage } from './pages';
import type { Page } from './types';

/** Cuts a page's new text where its editor would; null when it fits. */
export type FitPageText = (page: Page, contentHTML: string) => StoredCut | null;

/// Puts overflow that a page editor handed over (`html`, exactly as handed
/// over) at the start of the record of `pageId`, in one transaction, and
/// makes it one undo step with the cut it came from. Resolves to whether the
/// page existed and was written.
export async function prependOverflowToPage(pageId: string, html: string): Promise<boolean> {
  return (await prependOverflowAndFit(pageId, html, () => null)) !== null;
}

/**
 * As `prependOverflowToPage`; when `fit` finds that the page's new text
 * runs past its column, the page keeps what fits and the rest is returned,
 * left in the same undo step for the page after it. Null when the page is gone.
 */
export function prependOverflowAndFit(
  pageId: string,
  html: string,
  fit: FitPageText,
): Promise<{ rest: StoredCut['rest'] | null } | null> {
  const grp = claimFlow(html);
  return trackFlowWrite(
    (async () => {
      const written = await db.transaction('rw', db.pages, async () => {
        const page = await db.pages.get(pageId);
        if (!page) return null;
        const joined = prependOverflow(pageSchema(), html, page.contentHTML);
        const cut = fit(page, joined);
        const after = cut ? cut.keep : joined;
        await updatePage(pageId, { contentHTML: after });
        return { before: page.contentHTML, after, rest: cut?.rest ?? null };
      });
      if (!written) return null;
      recordStoredText(pageId, { before: written.before, after: written.after }, grp);
      const { rest } = written;
      if (rest?.handOver) handOverInFlow(grp, rest.html, () => undefined);
      return { rest: rest?.handOver ? rest : null };
    })(),
  );
}

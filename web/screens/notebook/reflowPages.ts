import type { Editor } from '@tiptap/core';
import { db } from '../../data/db';
import { handOverInFlow, inFlowGroup, recordStoredText, startFlowMove, trackFlowWrite } from '../../undo/journal';
import { insertPage, loadPages, updatePage } from '../../data/pages';
import type { Page } from '../../data/types';
import { prependOverflow, receiveOverflow } from '../../editor/pagination/flow';
import { META_ADD_TO_HISTORY } from '../../editor/pagination/constants';
import type { PaperLayout } from '../../editor/pagination/offScreenPage';
import { cutStoredText, pullIntoStored } from '../../editor/pagination/storedFlow';
import { relayOutPage } from '../../editor/pagination/usePageFlow';
import { pageSchema } from '../../document/schema';

/** What the walk over a notebook's stored pages needs from the view. */
export interface ReflowHost {
  notebookId: string;
  paper(): PaperLayout | null;
  liveEditor(pageId: string): Editor | null;
  /** Settles once the view's page list holds the record of `pageId` as stored now. */
  listCaughtUp(pageId: string): Promise<void>;
  /** Whether text cut off the page `pageId` earlier still waits to land on the page after it. */
  overflowWaits(pageId: string): boolean;
  /** Goes on with the walk from page `pageNumber`, after the text that waits has landed. */
  resumeAfterWaiting(pageNumber: number): void;
}

interface Written {
  pageId: string;
  before: string;
  after: string;
}

/**
 * Lays every page of the notebook that is not on screen out again on its
 * paper as it is now, from page `first` to the last: text that no longer
 * fits goes on to the page after it, and text that fits again comes back,
 * as a page editor does with its own page. Each page and the one after it
 * are read and written in one transaction, so no word is ever stored in
 * neither. A page on screen is laid out by its editor in its turn, once the
 * view shows the page after it as stored.
 */
export async function reflowStoredPages(host: ReflowHost, first = 1): Promise<void> {
  for (let n = first; ; n++) {
    const paper = host.paper();
    if (!paper) return;
    const shown = (await loadPages(host.notebookId)).filter((p) => p.pageNumber === n || p.pageNumber === n + 1);
    const live = shown.find((p) => p.pageNumber === n);
    // What this page cuts now reads before the text cut off it earlier
    // that still waits: that text lands first, or the page after would
    // hold the two in the wrong order.
    if (live && host.overflowWaits(live.id)) {
      host.resumeAfterWaiting(n);
      return;
    }
    const editor = live && host.liveEditor(live.id);
    if (editor) {
      const next = shown.find((p) => p.pageNumber === n + 1);
      if (next) await host.listCaughtUp(next.id);
      await relayOutPage(editor);
      continue;
    }
    let grp = 0;
    const step = db.transaction('rw', db.pages, async () => {
      const writes: Written[] = [];
      const pages = await loadPages(host.notebookId);
      const page = pages.find((p) => p.pageNumber === n);
      if (!page) return { done: true, writes };
      if (host.liveEditor(page.id)) return { done: false, writes };
      grp = startFlowMove(page.id, false).grp;
      const write = async (target: Page, after: string) => {
        await updatePage(target.id, { contentHTML: after });
        writes.push({ pageId: target.id, before: target.contentHTML, after });
      };
      const next = pages.find((p) => p.pageNumber === n + 1);
      const editor = next ? host.liveEditor(next.id) : null;
      const cut = cutStoredText(paper, page, page.contentHTML);
      if (cut) {
        if (cut.rest.handOver && next && editor) {
          // The page after it is on screen. Its editor takes the text at
          // once, from the text it shows now, and its record is written
          // with that text in this transaction: the text is never in two
          // pages, nor in none.
          handOverInFlow(grp, cut.rest.html, () => receiveOverflow(editor, cut.rest.html, cut.rest.blocks, false));
          const taken = editor.getHTML();
          await write(page, cut.keep);
          await updatePage(next.id, { contentHTML: taken });
        } else {
          if (cut.rest.handOver) {
            const target = next ?? (await insertPage(host.notebookId));
            await write(target, prependOverflow(pageSchema(), cut.rest.html, target.contentHTML));
          }
          await write(page, cut.keep);
        }
      } else if (next) {
        const pulled = pullIntoStored(paper, page, page.contentHTML, editor ? editor.state.doc : next.contentHTML);
        if (pulled && editor) {
          // From a page on screen: its editor gives the text up at once,
          // from the very text it was read from, and both records are
          // written in this transaction.
          const tr = editor.state.tr;
          for (const s of pulled.nextSteps) tr.step(s);
          inFlowGroup(grp, () => editor.view.dispatch(tr.setMeta(META_ADD_TO_HISTORY, true)));
          const left = editor.getHTML();
          await write(page, pulled.html);
          await updatePage(next.id, { contentHTML: left });
        } else if (pulled) {
          await write(page, pulled.html);
          await write(next, pulled.nextHtml);
        }
      }
      return { done: false, writes };
    });
    const { done, writes } = await trackFlowWrite(step);
    for (const w of writes) recordStoredText(w.pageId, { before: w.before, after: w.after }, grp);
    if (done) return;
  }
}

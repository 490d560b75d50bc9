import type { Editor } from '@tiptap/core';
import { db } from '../../data/db';
import { handOverInFlow, inFlowGroup, recordStoredText, startFlowMove, trackFlowWrite } from '../../data/journal';
import { insertPage, loadPages, updatePage } from '../../data/pages';
import { replacePageText } from '../../data/pageText';
import type { Page } from '../../data/types';
import { prependOverflow, receiveOverflow } from '../../editor/pagination/flow';
import { META_ADD_TO_HISTORY } from '../../editor/pagination/constants';
import type { PaperLayout } from '../../editor/pagination/offScreenPage';
import { cutStoredText, pullIntoStored } from '../../editor/pagination/storedFlow';
import { relayOutPage } from '../../editor/pagination/usePageFlow';
import { pageSchema } from '../../editor/schema';
import { NOTEBOOK_FLUSH_EVENT } from '../../shell/constants';

/// What the walk over a notebook's stored pages needs from the view.
export interface ReflowHost {
  notebookId: string;
  paper(): PaperLayout | null;
  liveEditor(pageId: string): Editor | null;
  /// Settles once the view's page list holds the record of `pageId` as stored now.
  listCaughtUp(pageId: string): Promise<void>;
}

interface Written {
  pageId: string;
  before: string;
  after: string;
}

/// Lays every page of the notebook that is not on screen out again on its
/// paper as it is now, from the first page to the last: text that no longer
/// fits goes on to the page after it, and text that fits again comes back,
/// as a page editor does with its own page. Each page and the one after it
/// are read and written in one transaction, so no word is ever stored in
/// neither. A page on screen is laid out by its editor in its turn, once the
/// view shows the page after it as stored.
export async function reflowStoredPages(host: ReflowHost): Promise<void> {
  for (let n = 1; ; n++) {
    const paper = host.paper();
    if (!paper) return;
    const shown = (await loadPages(host.notebookId)).filter((p) => p.pageNumber === n || p.pageNumber === n + 1);
    const live = shown.find((p) => p.pageNumber === n);
    const editor = live && host.liveEditor(live.id);
    if (editor) {
      const next = shown.find((p) => p.pageNumber === n + 1);
      if (next) await host.listCaughtUp(next.id);
      relayOutPage(editor);
      continue;
    }
    let grp = 0;
    const step = db.transaction('rw', db.pages, async () => {
      const writes: Written[] = [];
      const pages = await loadPages(host.notebookId);
      const page = pages.find((p) => p.pageNumber === n);
      if (!page) return { done: true, writes, handOff: null };
      if (host.liveEditor(page.id)) return { done: false, writes, handOff: null };
      grp = startFlowMove(page.id, false).grp;
      const write = async (target: Page, after: string) => {
        await updatePage(target.id, { contentHTML: after });
        writes.push({ pageId: target.id, before: target.contentHTML, after });
      };
      const next = pages.find((p) => p.pageNumber === n + 1);
      const cut = cutStoredText(paper, page, page.contentHTML);
      if (cut) {
        const editor = next && host.liveEditor(next.id);
        if (cut.rest.handOver && editor) return { done: false, writes, handOff: { page, editor, cut } };
        if (cut.rest.handOver) {
          const target = next ?? (await insertPage(host.notebookId));
          await write(target, prependOverflow(pageSchema(), cut.rest.html, target.contentHTML));
        }
        await write(page, cut.keep);
      } else if (next) {
        const editor = host.liveEditor(next.id);
        const pulled = pullIntoStored(paper, page, page.contentHTML, editor ? editor.state.doc : next.contentHTML);
        if (pulled) {
          // A page on screen gives its text up only once this record holds it.
          await write(page, pulled.html);
          if (editor) return { done: false, writes, handOff: null, giveUp: { editor, read: editor.state.doc, steps: pulled.nextSteps } };
          await write(next, pulled.nextHtml);
        }
      }
      return { done: false, writes, handOff: null };
    });
    const { done, writes, handOff, giveUp } = await trackFlowWrite(step);
    for (const w of writes) recordStoredText(w.pageId, { before: w.before, after: w.after }, grp);
    if (done) return;
    // Steps of the document as it was read: after a change since then the
    // page keeps the text too, which is shown twice rather than lost.
    if (giveUp && !giveUp.editor.isDestroyed && giveUp.editor.state.doc.eq(giveUp.read)) {
      const tr = giveUp.editor.state.tr;
      for (const s of giveUp.steps) tr.step(s);
      inFlowGroup(grp, () => giveUp.editor.view.dispatch(tr.setMeta(META_ADD_TO_HISTORY, true)));
      window.dispatchEvent(new Event(NOTEBOOK_FLUSH_EVENT));
    }
    if (handOff && !handOff.editor.isDestroyed) {
      // The page after it is on screen: its editor takes the text and writes
      // it before this record lets go of it, and only while the record is
      // still the one that was cut.
      const { page, editor, cut } = handOff;
      handOverInFlow(grp, cut.rest.html, () => receiveOverflow(editor, cut.rest.html, cut.rest.blocks, false));
      window.dispatchEvent(new Event(NOTEBOOK_FLUSH_EVENT));
      if (await trackFlowWrite(replacePageText(page.id, page.contentHTML, cut.keep))) {
        recordStoredText(page.id, { before: page.contentHTML, after: cut.keep }, grp);
      }
    }
  }
}

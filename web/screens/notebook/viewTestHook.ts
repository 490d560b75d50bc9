// Test builds only: browser and host tests reach the open notebook through
// `window.__folioNotebookView`; NotebookView loads this behind
// __FOLIO_TEST_BUILD__, so release builds hold none of it.

import type { Editor } from '@tiptap/core';
import { db } from '../../data/db';
import type { Page } from '../../data/types';
import { flowDoc, openPullTried } from '../../editor/pagination/flow';
import { flowText, flowViolations } from '../../editor/pagination/harness/flowHooks';
import { pageSchema } from '../../document/schema';
import { typingHeld } from '../../editor/typingHold';
import type { FocusRequest } from './focusRequest';

export interface NotebookViewState {
  notebookId: string;
  /** The live page list as the view holds it. */
  pages: () => Page[];
  editor: (pageId: string) => Editor | null;
  spread: () => number;
  turning: () => boolean;
  focusRequest: () => FocusRequest | null;
  queueSize: () => number;
  queueRunning: () => boolean;
  turnToSpread: (k: number) => Promise<boolean>;
  /**
   * Puts overflow of a page straight into the queue; the caret goes with it
   * unless `moveCaret` is false.
   */
  queueOverflow: (fromPageId: string, html: string, blocks: number, moveCaret?: boolean) => void;
}

async function storedPages(notebookId: string): Promise<Page[]> {
  const pages = await db.pages.where('notebookId').equals(notebookId).toArray();
  return pages.sort((a, b) => a.pageNumber - b.pageNumber);
}

function hooks(view: NotebookViewState) {
  const docs = async () =>
    (await storedPages(view.notebookId)).map((p) => ({ page: p, editor: view.editor(p.id) }));
  return {
    ...view,
    /** The live editor of page number `n`. */
    editorOf: (n: number) => {
      const page = view.pages().find((p) => p.pageNumber === n);
      return page ? view.editor(page.id) : null;
    },
    /** Stored text of every page, in order. */
    stored: async () => (await storedPages(view.notebookId)).map((p) => p.contentHTML),
    /** All pages' text in order, live where an editor shows it. */
    text: async () => flowText((await docs()).map(({ page, editor }) => editor?.state.doc ?? flowDoc(pageSchema(), page.contentHTML))),
    violations: async () =>
      flowViolations(
        (await docs()).map(({ page, editor }) => ({ editor, doc: editor?.state.doc ?? flowDoc(pageSchema(), page.contentHTML) })),
      ),
    /** Every live page's record holds what its editor shows. */
    savedMatches: async () =>
      (await docs()).every(({ page, editor }) => !editor || editor.getHTML() === (page.contentHTML || '<p></p>')),
    /** Lines the text column of page number `n` holds. */
    rows: (n: number) => {
      const page = view.pages().find((p) => p.pageNumber === n);
      const wrap = page && document.querySelector<HTMLElement>(`.page[data-page-id="${page.id}"] .editor-wrap`);
      if (!wrap) return 0;
      return Math.floor(wrap.clientHeight / parseFloat(getComputedStyle(wrap.closest('.page')!).getPropertyValue('--line-unit')));
    },
    /** Keys typed now wait for the page that is to take the caret. */
    holding: typingHeld,
    /** Every live page has tried the pull that follows its opening. */
    openPullsTried: () =>
      view.pages().every((p) => {
        const editor = view.editor(p.id);
        return !editor || openPullTried(editor);
      }),
    /** Page numbers whose editor has the focus. */
    focused: () => view.pages().filter((p) => view.editor(p.id)?.view.hasFocus()).map((p) => p.pageNumber),
  };
}

export type NotebookViewHooks = ReturnType<typeof hooks>;

declare global {
  interface Window {
    __folioNotebookView?: NotebookViewHooks;
    __folioOpenNotebook?: (id: string) => void;
  }
}

export function exposeNotebookView(view: NotebookViewState): () => void {
  const installed = hooks(view);
  window.__folioNotebookView = installed;
  return () => {
    if (window.__folioNotebookView === installed) delete window.__folioNotebookView;
  };
}

export function exposeOpenNotebook(open: (id: string) => void): void {
  window.__folioOpenNotebook = open;
}

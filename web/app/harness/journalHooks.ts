// Test builds only: the undo journal as the harness tests drive it, and a
// stand-in for the notebook view that takes the Edit menu's requests.

import type { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import type { Transaction } from '@tiptap/pm/state';
import { redoLatest, runAsUndoGroup, undoLatest } from '../../undo/journal';
import { updatePageMeta } from '../../undo/pageEdits';
import { liveEditorOf } from '../../editor/liveEditors';
import { MENU_UNDO_REDO_EVENT } from '../../editor/menuBridge';

export interface JournalHooks {
  undo: () => Promise<boolean>;
  redo: () => Promise<boolean>;
  /** The live HTML of the harness page at `index`. */
  html: (index: number) => string;
  closeHistory: (index: number) => void;
  /** One group: `text` typed at the end of page `index`, then `title` given to page `otherId`. */
  group: (index: number, text: string, otherId: string, title: string) => Promise<void>;
  /** The next rebuilding of a kept history fails in the engine half-way. */
  failNextReplay: () => void;
  /** Edit-menu requests taken, in order. */
  menuRequests: string[];
}

function liveEditor(pageId: string): Editor {
  const editor = liveEditorOf(pageId);
  if (!editor) throw new RangeError(`no editor on page ${pageId}`);
  return editor;
}

export function journalHooks(pageIds: string[]): JournalHooks {
  const editorAt = (index: number) => liveEditor(pageIds[index]);
  const hooks: JournalHooks = {
    undo: undoLatest,
    redo: redoLatest,
    html: (index) => editorAt(index).getHTML(),
    closeHistory: (index) => {
      const editor = editorAt(index);
      editor.view.dispatch(closeHistory(editor.state.tr));
    },
    group: (index, text, otherId, title) =>
      runAsUndoGroup(async () => {
        const editor = editorAt(index);
        editor.view.dispatch(editor.state.tr.insertText(text, editor.state.doc.content.size - 1));
        await updatePageMeta(otherId, { title });
      }),
    failNextReplay: () => {
      // Any live editor's view shares the prototype with the next one.
      const live = pageIds.find((id) => document.querySelector(`.page[data-page-id="${id}"] .ProseMirror`));
      const view = Object.getPrototypeOf(liveEditor(live ?? '').view) as { dispatch(tr: Transaction): void };
      const dispatch = view.dispatch;
      view.dispatch = function (this: unknown, tr: Transaction) {
        // The replay's history steps: whole documents that each close the
        // history group (prosemirror-history's meta key).
        if (tr.getMeta('closeHistory$') && tr.getMeta('preventUpdate') && tr.docChanged) {
          view.dispatch = dispatch;
          throw new Error('engine failure');
        }
        dispatch.call(this, tr);
      };
    },
    menuRequests: [],
  };
  // Like the notebook view, the harness takes the undo and redo keys of the
  // pages before the editors see them and sends them to the journal.
  window.addEventListener(
    'keydown',
    (event) => {
      const key = event.key.toLowerCase();
      if (!(event.ctrlKey || event.metaKey) || event.altKey || (key !== 'z' && key !== 'y')) return;
      if (!(event.target instanceof Element) || !event.target.closest('.page')) return;
      event.preventDefault();
      event.stopPropagation();
      void (key === 'y' || event.shiftKey ? redoLatest() : undoLatest());
    },
    true,
  );
  // The notebook view takes these in the app; the harness has none.
  window.addEventListener(MENU_UNDO_REDO_EVENT, (event) => {
    const kind = (event as CustomEvent<string>).detail;
    event.preventDefault();
    hooks.menuRequests.push(kind);
    void (kind === 'undo' ? undoLatest() : redoLatest());
  });
  return hooks;
}

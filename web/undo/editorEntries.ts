// The text entries of pages with a live editor follow that editor's own
// history: each new event becomes an entry, events the history discards take
// theirs along, and the history is kept while the page has no editor.

import { closeHistory } from '@tiptap/pm/history';
import { META_NO_PULL } from './constants';
import { htmlToDocKeepingSpaces } from '../document/schema';
import { historyDepths, restoreEditorHistory, snapshotEditorHistory, type HistoryEditor } from './editorHistory';
import { countOf, dropTextEntries, emptyRedoSide, removeOldest, trimFront } from './entries';
import { journalOf, liveEditor, nextSeq, notify, undoState, type PageJournal } from './journalState';

/**
 * Called for every update of a page editor: each new event of its history
 * becomes a text entry; events the history discarded take theirs along.
 */
export function trackEditorHistory(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  if (undoState.replaying) {
    journal.textDepth = historyDepths(editor.state).undo;
    return;
  }
  followHistory(journal, editor);
  notify();
}

// Brings the page's text entries in line with its editor's history.
function followHistory(journal: PageJournal, editor: HistoryEditor) {
  const depths = historyDepths(editor.state);
  const depth = depths.undo;
  let added = depth - journal.textDepth;
  if (added < 0 && depths.redo === 0) {
    // The history passed its limit with a new event and cut back its oldest
    // events: they go, and the new event gets its entry like any other.
    journal.order = removeOldest(journal.order, 'text', journal.textDepth + 1 - depth);
    added = 1;
  } else if (added < 0) {
    journal.order = removeOldest(journal.order, 'text', -added);
  }
  if (added > 0) {
    const grp = undoState.flowGroup ?? undoState.currentGroup;
    for (let i = 0; i < added; i++) journal.order.push({ kind: 'text', seq: nextSeq(), grp });
    trimFront(journal.order);
    emptyRedoSide(journal);
    journal.replayedLast = false;
  }
  journal.textDepth = depth;
}

/**
 * A step that changes nothing in the document still becomes an event of
 * the editor's history, without an update of the editor: every live page
 * is brought in line before the journal relies on its text entries.
 */
export function followAllHistories() {
  for (const [pageId, journal] of undoState.journals) {
    const editor = liveEditor(pageId);
    if (editor && historyDepths(editor.state).undo !== journal.textDepth) followHistory(journal, editor);
  }
}

/**
 * Takes a record changed elsewhere into the page's idle editor, as one
 * editor event without an update (no save, no flow), with the journal step
 * it needs: the flow's own write into the record while the page was on
 * screen already has one (paired with its cut); any other change becomes a
 * step of its own.
 */
export function adoptPageText(pageId: string, editor: HistoryEditor, html: string) {
  const journal = journalOf(pageId);
  const { state } = editor;
  const next = htmlToDocKeepingSpaces(state.schema, html || '<p></p>');
  const start = state.doc.content.findDiffStart(next.content);
  if (start === null) return;
  let { a: endA, b: endB } = state.doc.content.findDiffEnd(next.content)!;
  const overlap = start - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  const tr = state.tr.replace(start, endA, next.slice(start, endB));
  followHistory(journal, editor);
  const newest = [...journal.order].reverse().find((e) => e.kind === 'text');
  const known = !!newest?.stored && newest.stored.after === html && newest.seq > (journal.adoptedSeq ?? 0);
  editor.view.dispatch(closeHistory(tr).setMeta('preventUpdate', true).setMeta(META_NO_PULL, true));
  editor.view.dispatch(closeHistory(editor.state.tr));
  if (known) {
    journal.textDepth = historyDepths(editor.state).undo;
    journal.adoptedSeq = newest.seq;
  } else {
    followHistory(journal, editor);
  }
  notify();
}

/**
 * A new editor of the page is ready, and registered as the page's: its kept
 * history comes back into it.
 */
export function attachPageEditor(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  const saved = journal.saved;
  journal.saved = undefined;
  if (restoreEditorHistory(editor, saved)) {
    const depths = historyDepths(editor.state);
    journal.order = removeOldest(journal.order, 'text', countOf(journal.order, 'text') - depths.undo);
    // The redo list's front holds the steps undone first, farthest from now.
    journal.redo = removeOldest(journal.redo, 'text', countOf(journal.redo, 'text') - depths.redo);
  } else {
    dropTextEntries(journal);
  }
  journal.textDepth = historyDepths(editor.state).undo;
  notify();
}

/**
 * The page's editor is about to be destroyed, still registered: keep its
 * history for the next. An editor the page has replaced already keeps nothing.
 */
export function detachPageEditor(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  if (undoState.registeredEditor(pageId) !== editor) return;
  journal.saved = snapshotEditorHistory(editor);
  journal.textDepth = 0;
  if (!journal.saved) dropTextEntries(journal);
  notify();
}

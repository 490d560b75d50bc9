// Undoing and redoing a text entry: through the page's live editor, whose
// own history holds the change, or, for moved text on a page without one, on
// the page's record itself.

import { redo as redoCommand, undo as undoCommand } from '@tiptap/pm/history';
import { META_NO_FLOW, META_NO_PULL } from './constants';
import { readAlike, replacePageText } from '../data/pageText';
import { historyDepths, settleKeptState, type HistoryEditor } from './editorHistory';
import { undoState, type Direction, type Outcome, type PageJournal, type StoredText } from './journalState';

/** Undoes or redoes the newest event of a page's live editor, at once. */
export function applyInEditor(journal: PageJournal, editor: HistoryEditor, direction: Direction): Outcome {
  const before = historyDepths(editor.state);
  undoState.replaying = true;
  try {
    const command = direction === 'undo' ? undoCommand : redoCommand;
    // The step brings back a state as it was: the flow leaves it alone.
    command(editor.state, (tr) => editor.view.dispatch(tr.setMeta(META_NO_PULL, true).setMeta(META_NO_FLOW, true)));
  } finally {
    undoState.replaying = false;
  }
  const after = historyDepths(editor.state);
  journal.textDepth = after.undo;
  journal.replayedLast = true;
  const [from, to] = direction === 'undo' ? (['undo', 'redo'] as const) : (['redo', 'undo'] as const);
  if (after[from] >= before[from]) return 'failed';
  // Changes kept out of the history (the flow's own) can take away all
  // that an event changed: the editor then drops the event without one
  // on the other side, and its entry goes with it.
  return after[to] > before[to] ? 'applied' : 'gone';
}

/**
 * A text step on a page without a live editor: the record goes back (or
 * forward) only while it holds what the step left, and the kept history
 * moves with it.
 */
export async function applyStoredText(
  pageId: string,
  journal: PageJournal,
  stored: StoredText,
  direction: Direction,
): Promise<boolean> {
  const [from, to] = direction === 'undo' ? [stored.after, stored.before] : [stored.before, stored.after];
  // Undone or redone through the page's editor while it was open, the
  // record holds the text as that editor saves it.
  if (!(await replacePageText(pageId, from, to, undefined, readAlike))) return false;
  const saved = journal.saved;
  if (saved) {
    saved.cur = Math.max(0, Math.min(saved.docs.length - 1, saved.cur + (direction === 'undo' ? -1 : 1)));
    settleKeptState(saved, to);
  }
  journal.replayedLast = true;
  return true;
}

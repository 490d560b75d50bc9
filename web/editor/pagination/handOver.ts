import type { EditorState, Transaction } from '@tiptap/pm/state';
import { META_ADD_TO_HISTORY, META_NO_PULL } from './constants';

/// The step that cuts overflow off a page: everything from `cut` to the end.
/// Moving text to the next page is layout, not an edit, so the cut stays out
/// of the undo history as the receiving insertion does: an undo here could
/// otherwise bring the text back while the next page (live or stored) still
/// holds it. An earlier edit undone here maps through the cut and leaves the
/// moved text where it went.
export function cutTransaction(state: EditorState, cut: number): Transaction {
  return state.tr
    .delete(cut, state.doc.content.size)
    .setMeta(META_NO_PULL, true)
    .setMeta(META_ADD_TO_HISTORY, false);
}

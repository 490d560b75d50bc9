import type { EditorState, Transaction } from '@tiptap/pm/state';
import { META_ADD_TO_HISTORY, META_NO_PULL } from './constants';

/**
 * The step that cuts overflow off a page: everything from `cut` to the end.
 * It goes into the editor's history only together with the insertion on
 * the next page, as one journal step (the flow decides); an undo of the cut
 * alone would bring the text back while the next page still holds it.
 */
export function cutTransaction(state: EditorState, cut: number): Transaction {
  return state.tr
    .delete(cut, state.doc.content.size)
    .setMeta(META_NO_PULL, true)
    .setMeta(META_ADD_TO_HISTORY, false);
}

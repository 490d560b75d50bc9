import type { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';

/**
 * Sends Backspace through the editor's whole key handling as a typed key;
 * where no handler takes it (a character inside a line, left to the engine
 * for a real key), the character before the caret is deleted here.
 */
export function pressBackspace(editor: Editor): void {
  const event = new KeyboardEvent('keydown', { key: 'Backspace', code: 'Backspace', bubbles: true, cancelable: true });
  editor.view.dom.dispatchEvent(event);
  if (event.defaultPrevented || editor.isDestroyed) return;
  const { state } = editor;
  const { $from, empty } = state.selection;
  if (!empty || $from.parentOffset === 0) return;
  const before = $from.parent.textBetween(Math.max(0, $from.parentOffset - 2), $from.parentOffset, undefined, '\ufffc');
  const pair = before.length === 2 && /^[\uD800-\uDBFF][\uDC00-\uDFFF]$/.test(before);
  const size = pair ? 2 : 1;
  editor.view.dispatch(state.tr.delete($from.pos - size, $from.pos).scrollIntoView());
}

/**
 * Puts the caret at the end of a page's text, as when it comes back from the
 * page after. A page ending in a picture, table or list gets an empty line to
 * stand in when there is room for one; `backspace` then deletes the last
 * character unless the caret landed in such an empty line.
 */
export function caretToPageEnd(editor: Editor, unit: number, backspace: boolean): void {
  if (editor.isDestroyed) return;
  let added = false;
  const last = editor.state.doc.lastChild;
  const wrap = editor.view.dom.closest<HTMLElement>('.editor-wrap');
  if (last && !last.isTextblock && wrap) {
    const scale = wrap.offsetWidth ? wrap.getBoundingClientRect().width / wrap.offsetWidth : 1;
    const lastRendered = editor.view.dom.lastElementChild;
    const room = wrap.getBoundingClientRect().bottom - (lastRendered?.getBoundingClientRect().bottom ?? 0);
    if (room >= 0.9 * unit * scale) {
      const { state } = editor;
      editor.view.dispatch(
        state.tr.insert(state.doc.content.size, state.schema.nodes.paragraph.create()).setMeta('addToHistory', false),
      );
      added = true;
    }
  }
  const doc = editor.state.doc;
  const end = doc.lastChild;
  const beforeEnd = doc.childCount >= 2 ? doc.child(doc.childCount - 2) : null;
  const emptyLineAfterBlock = !!end && end.isTextblock && end.content.size === 0 && !!beforeEnd && !beforeEnd.isTextblock;
  // At once, not on the next frame as the focus command does: a Backspace
  // may follow.
  editor.view.dispatch(editor.state.tr.setSelection(Selection.atEnd(doc)));
  editor.view.focus();
  if (backspace && !added && !emptyLineAfterBlock) pressBackspace(editor);
}

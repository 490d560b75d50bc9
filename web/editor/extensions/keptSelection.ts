import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

/** Whether the page paints its own selection while its text has no focus. */
const keptSelKey = new PluginKey<boolean>('keptSel');

/**
 * Paints the page's selection while something else holds the focus on its
 * behalf (a toolbar popover's field): the engine shows a selection only in
 * the focused element, and the user must still see what a command will act on.
 */
export const KeptSelection = Extension.create({
  name: 'keptSelection',

  addProseMirrorPlugins() {
    return [
      new Plugin<boolean>({
        key: keptSelKey,
        state: {
          init: () => false,
          apply: (tr, kept) => (tr.getMeta(keptSelKey) as boolean | undefined) ?? kept,
        },
        props: {
          decorations(state) {
            const { from, to, empty } = state.selection;
            if (!keptSelKey.getState(state) || empty) return DecorationSet.empty;
            return DecorationSet.create(state.doc, [Decoration.inline(from, to, { class: 'kept-sel' })]);
          },
        },
      }),
    ];
  },
});

/** Turns the painting of `editor`'s selection on or off; no change of its text. */
export function keepSelectionShown(editor: Editor, on: boolean): void {
  if (editor.isDestroyed || keptSelKey.getState(editor.state) === on) return;
  editor.view.dispatch(editor.state.tr.setMeta(keptSelKey, on).setMeta('addToHistory', false));
}

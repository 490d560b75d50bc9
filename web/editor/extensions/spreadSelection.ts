import { Extension } from '@tiptap/core';
import { Plugin } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { isApplyingToSpreadSelection, onSpreadEditorChanged, spreadSelKey, type SpreadRange } from '../spreadSelection';

/**
 * Paints this editor's range of the selection across the spread, and ends
 * that selection on any change of the text made outside it.
 */
export const SpreadSelection = Extension.create({
  name: 'spreadSelection',

  addProseMirrorPlugins() {
    const editor = this.editor;
    return [
      new Plugin<SpreadRange | null>({
        key: spreadSelKey,
        state: {
          init: () => null,
          apply(tr, value) {
            const carried = tr.getMeta(spreadSelKey) as SpreadRange | null | undefined;
            if (carried !== undefined) return carried;
            if (!tr.docChanged) return value;
            // Commands run on the selection may move its text (a list
            // wrapped around it, an emoji put in); its range follows them.
            if (!value || !isApplyingToSpreadSelection()) return null;
            const from = tr.mapping.map(value.from, 1);
            const to = tr.mapping.map(value.to, -1);
            return from < to ? { from, to } : null;
          },
        },
        props: {
          decorations(state) {
            const range = spreadSelKey.getState(state);
            if (!range || range.from >= range.to) return DecorationSet.empty;
            return DecorationSet.create(state.doc, [Decoration.inline(range.from, range.to, { class: 'spread-sel' })]);
          },
        },
        view: () => ({
          update(view, prevState) {
            if (view.state.doc !== prevState.doc) onSpreadEditorChanged(editor);
          },
        }),
      }),
    ];
  },
});

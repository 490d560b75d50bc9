import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

/** Block types that can arrive on a page by overflow, in this order. */
export const OVERFLOW_BLOCK_TYPES = [
  'paragraph',
  'heading',
  'blockquote',
  'codeBlock',
  'horizontalRule',
  'bulletList',
  'orderedList',
  'table',
  'pageImage',
] as const;

/**
 * The `cont` value of a paragraph whose page break fell inside a word: its
 * two parts read as one with nothing between them. Any other continuation
 * (`true`, written "1") was cut at white space, or before this was kept.
 */
export const CONT_IN_WORD = 'in-word';

// Any non-empty value marks the block; "1" is written for every value but
// the one of a cut inside a word.
function flag(name: 'cont' | 'ovf', htmlName: string) {
  return {
    default: null,
    parseHTML: (element: HTMLElement) => {
      const value = element.getAttribute(htmlName);
      if (!value) return null;
      return name === 'cont' && value === CONT_IN_WORD ? CONT_IN_WORD : true;
    },
    renderHTML: (attributes: Record<string, unknown>) => {
      const value = attributes[name];
      if (!value) return {};
      return { [htmlName]: value === CONT_IN_WORD ? CONT_IN_WORD : '1' };
    },
    keepOnSplit: true,
  };
}

const clearContinuationKey = new PluginKey('clearContinuation');

/**
 * Marks pagination leaves on blocks: `cont` (this paragraph is the rest of
 * the previous page's last one) and `ovf` (this block came by overflow).
 * `cont` only makes sense on a page's first block, so it is cleared
 * everywhere else after each transaction.
 */
export const Continuation = Extension.create({
  name: 'continuation',

  addGlobalAttributes() {
    return [
      { types: ['paragraph'], attributes: { cont: flag('cont', 'data-cont') } },
      { types: [...OVERFLOW_BLOCK_TYPES], attributes: { ovf: flag('ovf', 'data-ovf') } },
    ];
  },

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: clearContinuationKey,
        appendTransaction: (_transactions, _old, state) => {
          const stray: number[] = [];
          state.doc.forEach((node, offset, index) => {
            if (index > 0 && node.type.name === 'paragraph' && node.attrs.cont) stray.push(offset);
          });
          if (stray.length === 0) return null;
          const tr = state.tr;
          for (const pos of stray) tr.setNodeAttribute(pos, 'cont', null);
          return tr.setMeta('addToHistory', false);
        },
      }),
    ];
  },
});

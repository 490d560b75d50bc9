import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

/// Block types that can arrive on a page by overflow, in this order.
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

// Any non-empty value marks the block; only "1" is ever written.
function flag(name: 'cont' | 'ovf', htmlName: string) {
  return {
    default: null,
    parseHTML: (element: HTMLElement) => (element.getAttribute(htmlName) ? true : null),
    renderHTML: (attributes: Record<string, unknown>) => (attributes[name] ? { [htmlName]: '1' } : {}),
    keepOnSplit: true,
  };
}

const clearContinuationKey = new PluginKey('clearContinuation');

/// Marks pagination leaves on blocks: `cont` (this paragraph is the rest of
/// the previous page's last one) and `ovf` (this block came by overflow).
/// `cont` only makes sense on a page's first block, so it is cleared
/// everywhere else after each transaction.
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

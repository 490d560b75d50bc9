import { Mark, mergeAttributes } from '@tiptap/core';
import { HIGHLIGHT_DEFAULT } from '../constants';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    highlight: {
      setHighlight: (color: string) => ReturnType;
      unsetHighlight: () => ReturnType;
    };
  }
}

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** The colour itself when it is "#" and six hex digits, else the default. */
export function highlightColor(value: unknown): string {
  return typeof value === 'string' && HEX_COLOR.test(value) ? value : HIGHLIGHT_DEFAULT;
}

/**
 * The highlighter mark: a `mark` element carrying its colour twice, as data
 * and as the background. Text typed at its edges stays plain.
 */
export const Highlight = Mark.create({
  name: 'highlight',
  inclusive: false,

  addAttributes() {
    return {
      color: {
        default: HIGHLIGHT_DEFAULT,
        parseHTML: (element) => highlightColor(element.getAttribute('data-highlight')),
        renderHTML: (attributes) => {
          const color = highlightColor(attributes.color);
          return { 'data-highlight': color, style: `background-color: ${color}` };
        },
      },
    };
  },

  parseHTML() {
    return [{ tag: 'mark' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['mark', mergeAttributes(HTMLAttributes), 0];
  },

  addCommands() {
    return {
      setHighlight:
        (color) =>
        ({ commands }) =>
          commands.setMark(this.name, { color: highlightColor(color) }),
      unsetHighlight:
        () =>
        ({ commands }) =>
          commands.unsetMark(this.name),
    };
  },
});

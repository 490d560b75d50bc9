import { Node, mergeAttributes } from '@tiptap/core';
import { BASE_LINE_UNIT, MAX_INLINE_WIDTH } from '../constants';
import { snapToLines } from './snapToLines';

export interface PageImageFix {
  pos: number;
  src: string;
  width: number;
  height: number;
  dom: HTMLElement;
}

export interface PageImageOptions {
  /** The line unit of the page being edited. */
  unit: () => number;
  maxWidth: number;
  onFix: (fix: PageImageFix) => void;
}

const DEFAULT_WIDTH = 240;
const DEFAULT_HEIGHT = 180;
/** Only pictures carried inside the page itself, in formats every engine draws. */
export const PICTURE_SOURCE = /^data:image\/(png|jpeg|jpg|gif|webp);/i;

export { snapToLines };

function firstImage(figure: HTMLElement): HTMLImageElement | null {
  return figure.querySelector('img');
}

function dimension(figure: HTMLElement, name: 'width' | 'height', fallback: number): number {
  // A missing attribute reads as 0 here, like an explicit zero.
  const value = Number(firstImage(figure)?.getAttribute(name));
  return Number.isFinite(value) && value !== 0 ? value : fallback;
}

/**
 * A picture in line with the text, stored as a data URL inside the page's
 * HTML; its block takes whole ruled lines.
 */
export const PageImage = Node.create<PageImageOptions>({
  name: 'pageImage',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,

  addOptions() {
    return { unit: () => BASE_LINE_UNIT, maxWidth: MAX_INLINE_WIDTH, onFix: () => {} };
  },

  addAttributes() {
    return {
      src: { default: '', parseHTML: (el) => firstImage(el)?.getAttribute('src') ?? '' },
      width: { default: DEFAULT_WIDTH, parseHTML: (el) => dimension(el, 'width', DEFAULT_WIDTH) },
      height: { default: DEFAULT_HEIGHT, parseHTML: (el) => dimension(el, 'height', DEFAULT_HEIGHT) },
    };
  },

  parseHTML() {
    return [
      {
        tag: 'figure[data-pageimage]',
        getAttrs: (el) => (PICTURE_SOURCE.test(firstImage(el)?.getAttribute('src') ?? '') ? null : false),
      },
    ];
  },

  renderHTML({ node, HTMLAttributes }) {
    const { src, width, height } = node.attrs as { src: string; width: number; height: number };
    const w = Math.round(width);
    const h = Math.round(height);
    return [
      'figure',
      mergeAttributes(HTMLAttributes, {
        'data-pageimage': '1',
        class: 'pn-figure',
        style: `height:${snapToLines(height, this.options.unit())}px`,
      }),
      ['img', { src, width: String(w), height: String(h), alt: 'Picture', draggable: 'false', style: `width:${w}px;height:${h}px` }],
    ];
  },
});

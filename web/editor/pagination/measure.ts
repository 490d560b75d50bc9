import type { EditorView } from '@tiptap/pm/view';
import { DEFAULT_LINE_UNIT, OVERFLOW_TOLERANCE_LINES, WHOLE_BLOCK_ROOM_LINES } from './constants';

/** A page's lengths in client pixels, as laid out now. */
export interface PageMeasure {
  /** Rendered width of the text column over its layout width. */
  zoom: number;
  unit: number;
  columnBottom: number;
  /** Text may end this low before it counts as overflow. */
  limit: number;
}

/**
 * Measures the page that holds `view`; null without a text column.
 * NOTE scrolls the column back to its top.
 */
export function measurePage(view: EditorView): PageMeasure | null {
  const wrap = view.dom.closest<HTMLElement>('.editor-wrap');
  if (!wrap) return null;
  // The column never keeps a scroll offset, but the editor's scrolling of the
  // caret into view may have moved it since the last scroll event was reset.
  for (let box: HTMLElement | null = wrap; box && !box.classList.contains('page'); box = box.parentElement) {
    if (box.scrollTop) box.scrollTop = 0;
  }
  const box = wrap.getBoundingClientRect();
  const zoom = wrap.offsetWidth ? box.width / wrap.offsetWidth : 1;
  const unit = lineUnitOf(view);
  return { zoom, unit, columnBottom: box.bottom, limit: box.bottom + OVERFLOW_TOLERANCE_LINES * unit * zoom };
}

/** The page's line unit, from the grid variable its page element carries. */
export function lineUnitOf(view: EditorView): number {
  const page = view.dom.closest<HTMLElement>('.page');
  const unit = page ? parseFloat(getComputedStyle(page).getPropertyValue('--line-unit')) : NaN;
  return unit > 0 ? unit : DEFAULT_LINE_UNIT;
}

/**
 * Bottom of the line that holds the character after `pos`, a short caret
 * (small text) widened to a whole line; minus infinity when it cannot be
 * measured, so it counts as fitting.
 */
export function lineBottom(view: EditorView, pos: number, m: PageMeasure): number {
  try {
    const caret = view.coordsAtPos(pos, 1);
    return caret.bottom + Math.max(0, (m.unit * m.zoom - (caret.bottom - caret.top)) / 2);
  } catch {
    return -Infinity;
  }
}

/** Bottom of the editor's last rendered block (its top when it has none). */
export function contentBottom(view: EditorView): number {
  const last = view.dom.lastElementChild;
  return last ? last.getBoundingClientRect().bottom : view.dom.getBoundingClientRect().top;
}

export function hasRoomForBlock(view: EditorView, m: PageMeasure): boolean {
  return m.columnBottom - contentBottom(view) >= WHOLE_BLOCK_ROOM_LINES * m.unit * m.zoom;
}

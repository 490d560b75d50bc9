/** Fixed numbers and texts of a page's document: what its stored HTML reads and writes. */

export const BASE_LINE_UNIT = 32;

/** Widest picture in line: the text column at margin inset 0. */
export const MAX_INLINE_WIDTH = 452;

export const HIGHLIGHT_DEFAULT = '#fff176';

export const PLACEHOLDER_TEXT = 'Start writing…';

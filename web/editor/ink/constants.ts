/** Fixed numbers of the ink layer. */

import { PAGE_HEIGHT, PAGE_WIDTH } from '../constants';

/** Canvas pixels per page pixel: the drawing is stored at twice the page's resolution. */
export const INK_SCALE = 2;
export const INK_WIDTH = PAGE_WIDTH * INK_SCALE;
export const INK_HEIGHT = PAGE_HEIGHT * INK_SCALE;

/** Whole-canvas snapshots kept for undo (about 6.8 MB each). */
export const INK_UNDO_LIMIT = 30;

/** A stylus pressing fully draws this much wider than a mouse. */
export const PEN_PRESSURE_GAIN = 1.6;
/** The eraser is this many times as wide as the pen of the same size. */
export const ERASER_WIDTH_FACTOR = 4;
/** The touch ring is never smaller than this on screen. */
export const TOUCH_RING_MIN = 6;

// The cursor circle: its smallest diameter and its growth per size step.
export const CURSOR_MIN = 8;
export const CURSOR_PEN_FACTOR = 1.8;
export const CURSOR_ERASER_FACTOR = 3.2;
export const CURSOR_STROKE_WIDTH = 1.5;
export const CURSOR_ERASER_STROKE = '#333333';
export const CURSOR_ERASER_FILL = 'rgba(255,255,255,0.4)';
export const CURSOR_PEN_FILL = 'rgba(0,0,0,0.05)';

/** A failed ink save is tried again this long after it failed. */
export const INK_RETRY_MS = 2000;

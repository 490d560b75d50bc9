import type { PenSettings } from '../../platform/AppContext';
import {
  CURSOR_ERASER_FACTOR,
  CURSOR_ERASER_FILL,
  CURSOR_ERASER_STROKE,
  CURSOR_MIN,
  CURSOR_PEN_FACTOR,
  CURSOR_PEN_FILL,
  CURSOR_STROKE_WIDTH,
  ERASER_WIDTH_FACTOR,
  INK_SCALE,
  PEN_PRESSURE_GAIN,
  TOUCH_RING_MIN,
} from './constants';
import { PAGE_WIDTH } from '../constants';

/** The diameter of the cursor circle in screen pixels. */
export function cursorDiameter(tool: PenSettings['tool'], size: number): number {
  const factor = tool === 'eraser' ? CURSOR_ERASER_FACTOR : CURSOR_PEN_FACTOR;
  return Math.max(CURSOR_MIN, Math.round(size * factor));
}

/**
 * The CSS cursor of the canvas: a circle the size of the tool, "auto" with
 * the tool off.
 */
export function inkCursor(tool: PenSettings['tool'], size: number, color: string): string {
  if (tool === 'off') return 'auto';
  const d = cursorDiameter(tool, size);
  const eraser = tool === 'eraser';
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${d}" height="${d}">` +
    `<circle cx="${d / 2}" cy="${d / 2}" r="${Math.max(1, d / 2 - 1)}"` +
    ` fill="${eraser ? CURSOR_ERASER_FILL : CURSOR_PEN_FILL}"` +
    ` stroke="${eraser ? CURSOR_ERASER_STROKE : color}" stroke-width="${CURSOR_STROKE_WIDTH}"/></svg>`;
  return `url("data:image/svg+xml;base64,${toBase64(svg)}") ${d / 2} ${d / 2}, auto`;
}

function toBase64(text: string): string {
  let binary = '';
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/**
 * Width in canvas pixels of a segment drawn with `tool` at `size`; a stylus
 * reporting pressure draws wider the harder it presses.
 */
export function strokeWidth(tool: PenSettings['tool'], size: number, pointerType: string, pressure: number): number {
  const gain = pointerType === 'pen' && pressure > 0 ? pressure * PEN_PRESSURE_GAIN : 1;
  return (tool === 'eraser' ? size * ERASER_WIDTH_FACTOR : size) * INK_SCALE * gain;
}

/**
 * Diameter in screen pixels of the ring that shows a finger's eraser: the
 * eraser's width on screen for a canvas shown `screenWidth` pixels wide.
 */
export function touchRingSize(size: number, screenWidth: number): number {
  return Math.max(TOUCH_RING_MIN, size * ERASER_WIDTH_FACTOR * (screenWidth / PAGE_WIDTH));
}

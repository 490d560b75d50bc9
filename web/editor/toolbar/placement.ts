import { dataUrlToBlob } from '../pictures/dataUrlToBlob';
import {
  DEFAULT_LINK_SCHEME,
  KEPT_PICTURE_TYPES,
  NOTE_ORIGIN,
  PICTURE_ORIGIN,
  SHAPE_ORIGIN,
  TABLE_DEFAULT_SIZE,
  TABLE_MAX_COLUMNS,
  TABLE_MAX_ROWS,
} from './constants';

/** Where the n-th placed picture of a page goes (n counted before it). */
export function pictureSpot(n: number): { x: number; y: number } {
  return { x: PICTURE_ORIGIN.x + PICTURE_ORIGIN.step * n, y: PICTURE_ORIGIN.y + PICTURE_ORIGIN.step * n };
}

/** Where a shape goes when the page already holds n shapes (notes included). */
export function shapeSpot(n: number): { x: number; y: number } {
  return { x: SHAPE_ORIGIN.x + SHAPE_ORIGIN.step * n, y: SHAPE_ORIGIN.y + SHAPE_ORIGIN.step * n };
}

/** A new sticky note's place on a 3 by 3 grid, after `notes` notes on the page. */
export function noteSpot(notes: number): { x: number; y: number } {
  const k = notes % NOTE_ORIGIN.places;
  return {
    x: NOTE_ORIGIN.x + (k % NOTE_ORIGIN.columns) * NOTE_ORIGIN.step,
    y: NOTE_ORIGIN.y + Math.floor(k / NOTE_ORIGIN.columns) * NOTE_ORIGIN.step,
  };
}

function wholeNumber(text: string, max: number): number {
  // Zero counts as no number, like letters.
  const n = parseInt(text, 10) || TABLE_DEFAULT_SIZE;
  return Math.min(max, Math.max(1, n));
}

/** The table size typed in the popover; a non-number or 0 counts as 3. */
export function tableSize(rows: string, columns: string): { rows: number; cols: number } {
  return { rows: wholeNumber(rows, TABLE_MAX_ROWS), cols: wholeNumber(columns, TABLE_MAX_COLUMNS) };
}

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** The link to make from the popover's fields, or null without a URL. */
export function linkFromFields(text: string, url: string): { text: string; href: string } | null {
  const address = url.trim();
  if (!address) return null;
  return {
    text: text.trim() || address,
    href: SCHEME.test(address) ? address : `${DEFAULT_LINK_SCHEME}${address}`,
  };
}

/** How far a popover must move left to keep `edge` pixels inside the window. */
export function popoverShift(right: number, windowWidth: number, edge: number): number {
  return Math.max(0, right - (windowWidth - edge));
}

/**
 * The file a placed picture keeps: the chosen file itself only for the
 * types every copy of the notebook brings back; any other one as its
 * downscaled copy, so it survives a restore.
 */
export function placedPictureBlob(file: Blob, downscaled: string): Blob {
  return KEPT_PICTURE_TYPES.includes(file.type) ? file : dataUrlToBlob(downscaled);
}

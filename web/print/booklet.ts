// Booklets: two notebook pages side by side on each side of a landscape
// sheet, in the order that gives a book once the printed pile is folded in
// the middle and stapled along the fold.

import { BOOKLET_PAPER, NO_PAGES_TO_EXPORT } from './constants';
import { writePdf, type PdfPageLayout, type PdfPlacement, type RenderedSheet } from './pdfWriter';

export type BookletPrinter = 'duplex-long' | 'duplex-short' | 'single-front' | 'single-back';
export type BookletDirection = 'ltr' | 'rtl';
export type BookletPaper = keyof typeof BOOKLET_PAPER;

export interface BookletOptions {
  printer: BookletPrinter;
  direction: BookletDirection;
  paper: BookletPaper;
}

export const BOOKLET_DEFAULTS: BookletOptions = { printer: 'duplex-long', direction: 'ltr', paper: 'a4' };

/** A half of a sheet side: a rendered sheet's index, or null for a blank. */
export interface BookletSlot {
  page: number | null;
  rotate: boolean;
}

export interface BookletSheet {
  front: [BookletSlot, BookletSlot];
  back: [BookletSlot, BookletSlot];
}

/**
 * Whether the back sides turn over the long edge (and so are drawn turned
 * by half a turn) or the short one.
 */
export type BookletMode = 'long' | 'short';

/**
 * The sheets of a booklet of `count` pages, outermost first; the page count
 * is padded with blanks to a multiple of 4.
 */
export function imposeBooklet(count: number, mode: BookletMode): BookletSheet[] {
  const n = Math.ceil(Math.max(1, count) / 4) * 4;
  const slot = (p: number, rotate = false): BookletSlot => ({ page: p <= count ? p - 1 : null, rotate });
  const sheets: BookletSheet[] = [];
  for (let s = 0; s < n / 4; s += 1) {
    const front: [BookletSlot, BookletSlot] = [slot(n - 2 * s), slot(2 * s + 1)];
    const back: [BookletSlot, BookletSlot] =
      mode === 'short' ? [slot(2 * s + 2), slot(n - 2 * s - 1)] : [slot(n - 2 * s - 1, true), slot(2 * s + 2, true)];
    sheets.push({ front, back });
  }
  return sheets;
}

/**
 * One side of a booklet sheet: each page as large as its half allows,
 * centred in it. Right-to-left books swap the halves.
 */
export function layoutBookletSide(
  sheets: readonly RenderedSheet[],
  slots: readonly [BookletSlot, BookletSlot],
  options: BookletOptions,
): PdfPageLayout {
  const { width, height } = BOOKLET_PAPER[options.paper];
  const half = width / 2;
  const halves = options.direction === 'rtl' ? [slots[1], slots[0]] : [slots[0], slots[1]];
  const placements: PdfPlacement[] = [];
  halves.forEach((slot, k) => {
    if (slot.page === null) return;
    const img = sheets[slot.page];
    const scale = Math.min(half / img.width, height / img.height);
    const w = img.width * scale;
    const h = img.height * scale;
    placements.push({ img, x: k * half + (half - w) / 2, y: (height - h) / 2, w, h, rotate: slot.rotate });
  });
  return { width, height, placements };
}

const MODE_OF: Record<BookletPrinter, BookletMode> = {
  'duplex-long': 'long',
  'single-back': 'long',
  'duplex-short': 'short',
  'single-front': 'short',
};

/**
 * The booklet as PDFs: one for a printer that prints both sides, two for
 * one that prints one side (the first is printed first).
 */
export function bookletPdfs(sheets: readonly RenderedSheet[], options: BookletOptions = BOOKLET_DEFAULTS): Blob[] {
  if (sheets.length === 0) throw new Error(NO_PAGES_TO_EXPORT);
  const imposed = imposeBooklet(sheets.length, MODE_OF[options.printer]);
  const fronts = imposed.map((sheet) => layoutBookletSide(sheets, sheet.front, options));
  const backs = imposed.map((sheet) => layoutBookletSide(sheets, sheet.back, options));
  switch (options.printer) {
    case 'duplex-long':
    case 'duplex-short':
      return [writePdf(fronts.flatMap((front, s) => [front, backs[s]]))];
    case 'single-front':
      return [writePdf([...backs].reverse()), writePdf(fronts)];
    case 'single-back':
      return [writePdf(backs), writePdf(fronts)];
  }
}

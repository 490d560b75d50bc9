// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { bytesOf, fixtureSheet, pdfImages, qpdfCheck, renderPages, type GreyPage } from '../test/pdfTools';
import {
  BOOKLET_DEFAULTS,
  bookletPdfs,
  imposeBooklet,
  layoutBookletSide,
  type BookletMode,
  type BookletOptions,
  type BookletPrinter,
  type BookletSheet,
  type BookletSlot,
} from './booklet';
import { fixed2, writePdf, type RenderedSheet } from './pdfWriter';

// "4,1/3r,2r": front left and right, then back left and right; page numbers
// from 1, "-" a blank, "r" turned by half a turn.
const slotText = (slot: BookletSlot) => (slot.page === null ? '-' : String(slot.page + 1)) + (slot.rotate ? 'r' : '');
const sheetText = (sheet: BookletSheet) =>
  `${sheet.front.map(slotText).join(',')}/${sheet.back.map(slotText).join(',')}`;

describe('imposeBooklet', () => {
  const t = (count: number, mode: BookletMode, expected: string[]) =>
    expect(imposeBooklet(count, mode).map(sheetText)).toEqual(expected);

  it('orders pages for folding, padding with blanks at the end', () => {
    t(1, 'long', ['-,1/-r,-r']);
    t(4, 'long', ['4,1/3r,2r']);
    t(4, 'short', ['4,1/2,3']);
    t(6, 'long', ['-,1/-r,2r', '6,3/5r,4r']);
    t(6, 'short', ['-,1/2,-', '6,3/4,5']);
    t(8, 'short', ['8,1/2,7', '6,3/4,5']);
    t(10, 'long', ['-,1/-r,2r', '10,3/9r,4r', '8,5/7r,6r']);
    t(16, 'short', ['16,1/2,15', '14,3/4,13', '12,5/6,11', '10,7/8,9']);
  });

  it('places every page exactly once', () => {
    for (let count = 1; count <= 41; count += 1) {
      const pages = imposeBooklet(count, 'long')
        .flatMap((sheet) => [...sheet.front, ...sheet.back])
        .flatMap((slot) => (slot.page === null ? [] : [slot.page]));
      expect(pages.sort((a, b) => a - b)).toEqual([...Array(count).keys()]);
    }
  });
});

describe('layoutBookletSide', () => {
  const sheet: RenderedSheet = { jpeg: new Uint8Array([0xff, 0xd8, 0xff, 0xd9]), width: 1120, height: 1520 };
  const outer = imposeBooklet(4, 'long')[0];
  const drawn = (options: Partial<BookletOptions>, slots = outer.back) => {
    const layout = layoutBookletSide([sheet, sheet, sheet, sheet], slots, { ...BOOKLET_DEFAULTS, ...options });
    return { size: [layout.width, layout.height], boxes: layout.placements.map((p) => [p.x, p.y, p.w, p.h].map(fixed2).join(' ')) };
  };

  it('fits each page in its half, centred', () => {
    expect(drawn({ paper: 'a4' })).toEqual({ size: [841.89, 595.28], boxes: ['0.00 12.00 420.94 571.28', '420.94 12.00 420.94 571.28'] });
    expect(drawn({ paper: 'letter' })).toEqual({ size: [792, 612], boxes: ['0.00 37.29 396.00 537.43', '396.00 37.29 396.00 537.43'] });
  });

  it('draws the turned left and the upright right half of an A4 side as the writer expects', async () => {
    const slots: [BookletSlot, BookletSlot] = [{ page: 0, rotate: true }, { page: 1, rotate: false }];
    const layout = layoutBookletSide([sheet, sheet], slots, BOOKLET_DEFAULTS);
    const text = Buffer.from(await bytesOf(writePdf([layout]))).toString('latin1');
    expect(text).toContain('q -420.94 0 0 -571.28 420.94 583.28 cm /Im0 Do Q\nq 420.94 0 0 571.28 420.94 12.00 cm /Im1 Do Q');
  });

  it('leaves a blank half empty and swaps the halves right to left', () => {
    const front = imposeBooklet(1, 'long')[0].front; // [blank, 1]
    expect(drawn({}, front).boxes).toEqual(['420.94 12.00 420.94 571.28']);
    expect(drawn({ direction: 'rtl' }, front).boxes).toEqual(['0.00 12.00 420.94 571.28']);
  });
});

// What a reader of the printed booklet sees: each PDF page read back with
// poppler (images in drawing order, and where each image's corner square
// landed), the backs viewed after turning the sheet over like a book page.

interface SeenHalf {
  page: number;
  upright: boolean;
}
type SeenSide = [SeenHalf | null, SeenHalf | null];

function darkBox(page: GreyPage, fromX: number, toX: number) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -1;
  let maxY = -1;
  for (let y = 0; y < page.height; y += 1)
    for (let x = fromX; x < toX; x += 1)
      if (page.pixels[y * page.width + x] < 100) {
        minX = Math.min(minX, x);
        maxX = Math.max(maxX, x);
        minY = Math.min(minY, y);
        maxY = Math.max(maxY, y);
      }
  return maxX < 0 ? null : { cx: (minX + maxX) / 2 - fromX, cy: (minY + maxY) / 2, width: toX - fromX };
}

async function sidesOf(pdf: Blob): Promise<SeenSide[]> {
  const bytes = await bytesOf(pdf);
  expect((await qpdfCheck(bytes)).status).toBe(0);
  const images = await pdfImages(bytes);
  return (await renderPages(bytes, 12)).map((render, i) => {
    const pages = images.filter((image) => image.page === i + 1).map((image) => (image.width - 40) / 8);
    const half = render.width / 2;
    const halves = [0, 1].map((k) => {
      // A pixel either side of the fold is left out: the right image's
      // square starts at the fold and bleeds into its neighbour.
      const box = darkBox(render, Math.round(k * half) + 2, Math.round((k + 1) * half) - 2);
      if (!box) return null;
      // The square sits in the image's top-left corner, or bottom-right when turned.
      return { upright: box.cx < box.width / 2 && box.cy < render.height / 2, page: 0 };
    });
    const drawn = halves.filter((h) => h !== null);
    expect(drawn.length).toBe(pages.length);
    drawn.forEach((h, j) => (h.page = pages[j]));
    return halves as SeenSide;
  });
}

const turnedOver = ([left, right]: SeenSide): SeenSide => [
  right && { page: right.page, upright: !right.upright },
  left && { page: left.page, upright: !left.upright },
];

/** The physical sheets, outermost first, each side as its reader sees it. */
async function printedSheets(pdfs: Blob[], printer: BookletPrinter) {
  const parts = await Promise.all(pdfs.map(sidesOf));
  let fronts: SeenSide[];
  let backs: SeenSide[];
  if (printer === 'duplex-long' || printer === 'duplex-short') {
    expect(parts.length).toBe(1);
    fronts = parts[0].filter((_, i) => i % 2 === 0);
    backs = parts[0].filter((_, i) => i % 2 === 1);
  } else {
    expect(parts.length).toBe(2);
    fronts = parts[1];
    backs = printer === 'single-front' ? [...parts[0]].reverse() : parts[0];
  }
  // A back printed for a turn over the long edge is seen turned half a turn
  // when the sheet is turned over like a page.
  const longEdge = printer === 'duplex-long' || printer === 'single-back';
  return fronts.map((front, s) => ({ front, back: longEdge ? turnedOver(backs[s]) : backs[s] }));
}

// Each case waits on poppler, not on the processor: they run side by side.
describe.concurrent('bookletPdfs', { timeout: 120_000 }, () => {
  const printers: BookletPrinter[] = ['duplex-long', 'duplex-short', 'single-front', 'single-back'];
  const cases = [1, 4, 5, 6, 8, 9, 12].flatMap((count) =>
    printers.flatMap((printer) =>
      (['ltr', 'rtl'] as const).flatMap((direction) => (['a4', 'letter'] as const).map((paper) => ({ count, printer, direction, paper }))),
    ),
  );

  it.for(cases)('$count pages, $printer, $direction, $paper: the folded booklet reads in order, upright', async (options, { expect }) => {
    const sheets = Array.from({ length: options.count }, (_, i) => fixtureSheet(i + 1));
    const printed = await printedSheets(bookletPdfs(sheets, options), options.printer);
    const n = Math.ceil(options.count / 4) * 4;
    expect(printed.length).toBe(n / 4);
    // Reading from the cover, in the book's own direction: the outer half of
    // the front, then the inner half of its back, and so on inwards; the
    // other halves hold the second half of the book, backwards.
    const [outer, inner] = options.direction === 'ltr' ? [1, 0] : [0, 1];
    const expected = (p: number) => (p <= options.count ? { page: p, upright: true } : null);
    printed.forEach(({ front, back }, s) => {
      expect(front[outer]).toEqual(expected(2 * s + 1));
      expect(back[inner]).toEqual(expected(2 * s + 2));
      expect(front[inner]).toEqual(expected(n - 2 * s));
      expect(back[outer]).toEqual(expected(n - 2 * s - 1));
    });
  });

  it('gives one PDF of front, back, front, back for a printer that prints both sides', async () => {
    const pdfs = bookletPdfs(Array.from({ length: 8 }, (_, i) => fixtureSheet(i + 1)), { ...BOOKLET_DEFAULTS, printer: 'duplex-short' });
    expect(pdfs.length).toBe(1);
    const widths = (await pdfImages(await bytesOf(pdfs[0]))).map((image) => [image.page, (image.width - 40) / 8]);
    expect(widths).toEqual([[1, 8], [1, 1], [2, 2], [2, 7], [3, 6], [3, 3], [4, 4], [4, 5]]);
  });

  it('writes a back without pages as a blank page and refuses no sheets', async () => {
    const [pdf] = bookletPdfs([fixtureSheet(1)]);
    const text = Buffer.from(await bytesOf(pdf)).toString('latin1');
    expect(text).toContain('/Count 2');
    expect(text).toContain('/XObject <<  >>');
    expect(() => bookletPdfs([])).toThrow('No pages to export');
  });
});

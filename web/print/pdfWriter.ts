// A small PDF 1.4 writer: pages of JPEG images placed unchanged, no fonts,
// no text, no compression of its own.

import { NO_PAGES_TO_EXPORT, PDF_MEDIA_TYPE } from './constants';

/** One rendered sheet: the bytes of a JPEG and its size in pixels. */
export interface RenderedSheet {
  jpeg: Uint8Array;
  width: number;
  height: number;
}

/** One image on a page, in points from the page's lower-left corner. */
export interface PdfPlacement {
  img: RenderedSheet;
  x: number;
  y: number;
  w: number;
  h: number;
  /** Drawn turned by half a turn within the same rectangle. */
  rotate: boolean;
}

export interface PdfPageLayout {
  width: number;
  height: number;
  placements: PdfPlacement[];
}

// The second line is a comment of four bytes above 127, telling transfer
// tools the file is binary. They are bytes: written as text they would be
// encoded as eight and shift every offset.
const HEADER = new Uint8Array([
  ...new TextEncoder().encode('%PDF-1.4\n'),
  0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a,
]);

/**
 * A number with exactly two decimals, its binary value rounded to the
 * nearest hundredth (ties away from zero), as drawing operators want it.
 */
export function fixed2(value: number): string {
  return value.toFixed(2);
}

function drawing(placement: PdfPlacement, index: number): string {
  const { x, y, w, h } = placement;
  const matrix = placement.rotate ? [-w, 0, 0, -h, x + w, y + h] : [w, 0, 0, h, x, y];
  const [a, , , d, e, f] = matrix.map(fixed2);
  return `q ${a} 0 0 ${d} ${e} ${f} cm /Im${index} Do Q`;
}

/** A PDF file with one page per layout. Rejects an empty list. */
export function writePdf(layouts: readonly PdfPageLayout[]): Blob {
  return new Blob(writePdfParts(layouts) as BlobPart[], { type: PDF_MEDIA_TYPE });
}

/**
 * The bytes of a PDF file with one page per layout, in pieces to be written
 * one after another: the pictures' bytes are pieces of their own, not
 * copied. Rejects an empty list.
 */
export function writePdfParts(layouts: readonly PdfPageLayout[]): Uint8Array[] {
  const pdf = new PdfPieces(layouts.map((layout) => layout.placements.length));
  return [...pdf.start(), ...layouts.flatMap((layout) => pdf.page(layout)), ...pdf.end()];
}

/**
 * A PDF written a page at a time, so that each page's pictures can go to
 * the file as soon as they are made and be dropped. The number of pictures
 * on each page is known from the start: the page tree at the head of the
 * file names every page's object. The pieces come out in file order; put
 * together they are the bytes `writePdfParts` gives for the same pages.
 */
export class PdfPieces {
  private readonly encoder = new TextEncoder();
  private readonly offsets: number[] = [];
  private readonly pageNumbers: number[] = [];
  private length = 0;
  private pages = 0;
  private parts: Uint8Array[] = [];

  /** `placements`: how many pictures each page holds, in page order. */
  constructor(private readonly placements: readonly number[]) {
    if (placements.length === 0) throw new Error(NO_PAGES_TO_EXPORT);
    // Numbers: 1 catalogue, 2 page tree, then per page its page object, its
    // content stream and its images.
    let next = 3;
    for (const count of placements) {
      this.pageNumbers.push(next);
      next += 2 + count;
    }
  }

  /** The header, the catalogue and the page tree. */
  start(): Uint8Array[] {
    this.push(HEADER);
    this.object(() => this.text('<< /Type /Catalog /Pages 2 0 R >>'));
    const kids = this.pageNumbers.map((n) => `${n} 0 R`).join(' ');
    this.object(() => this.text(`<< /Type /Pages /Count ${this.placements.length} /Kids [${kids}] >>`));
    return this.take();
  }

  /** The next page's objects: the page, its drawing and its pictures. */
  page(layout: PdfPageLayout): Uint8Array[] {
    const p = this.pages++;
    const pageNumber = this.pageNumbers[p];
    if (pageNumber === undefined || layout.placements.length !== this.placements[p]) {
      throw new RangeError('The page does not match the pages announced');
    }
    const resources = layout.placements.map((_, k) => `/Im${k} ${pageNumber + 2 + k} 0 R`).join(' ');
    this.object(() =>
      this.text(
        `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${layout.width} ${layout.height}] ` +
          `/Resources << /XObject << ${resources} >> >> /Contents ${pageNumber + 1} 0 R >>`,
      ),
    );
    const operators = this.encoder.encode(layout.placements.map(drawing).join('\n'));
    this.object(() => {
      this.text(`<< /Length ${operators.length} >>\nstream\n`);
      this.push(operators);
      this.text('\nendstream');
    });
    for (const { img } of layout.placements) {
      this.object(() => {
        this.text(
          `<< /Type /XObject /Subtype /Image /Width ${img.width} /Height ${img.height} ` +
            `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${img.jpeg.length} >>\nstream\n`,
        );
        this.push(img.jpeg);
        this.text('\nendstream');
      });
    }
    return this.take();
  }

  /** The cross-reference table and the trailer, once every page is written. */
  end(): Uint8Array[] {
    if (this.pages !== this.placements.length) throw new RangeError('Pages announced were not written');
    const xref = this.length;
    const size = this.offsets.length + 1;
    const entries = this.offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
    this.text(`xref\n0 ${size}\n0000000000 65535 f \n${entries}`);
    this.text(`trailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
    return this.take();
  }

  private take(): Uint8Array[] {
    const parts = this.parts;
    this.parts = [];
    return parts;
  }

  private push(part: Uint8Array) {
    this.parts.push(part);
    this.length += part.length;
  }

  private text(value: string) {
    this.push(this.encoder.encode(value));
  }

  private object(body: () => void) {
    this.offsets.push(this.length);
    this.text(`${this.offsets.length} 0 obj\n`);
    body();
    this.text('\nendobj\n');
  }
}

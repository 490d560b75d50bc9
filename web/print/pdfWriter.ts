// A small PDF 1.4 writer: pages of JPEG images placed unchanged, no fonts,
// no text, no compression of its own.

import { NO_PAGES_TO_EXPORT, PDF_MEDIA_TYPE } from './constants';

/// One rendered sheet: the bytes of a JPEG and its size in pixels.
export interface RenderedSheet {
  jpeg: Uint8Array;
  width: number;
  height: number;
}

/// One image on a page, in points from the page's lower-left corner.
export interface PdfPlacement {
  img: RenderedSheet;
  x: number;
  y: number;
  w: number;
  h: number;
  /// Drawn turned by half a turn within the same rectangle.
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

/// A number with exactly two decimals, its binary value rounded to the
/// nearest hundredth (ties away from zero), as drawing operators want it.
export function fixed2(value: number): string {
  return value.toFixed(2);
}

function drawing(placement: PdfPlacement, index: number): string {
  const { x, y, w, h } = placement;
  const matrix = placement.rotate ? [-w, 0, 0, -h, x + w, y + h] : [w, 0, 0, h, x, y];
  const [a, , , d, e, f] = matrix.map(fixed2);
  return `q ${a} 0 0 ${d} ${e} ${f} cm /Im${index} Do Q`;
}

/// A PDF file with one page per layout. Rejects an empty list.
export function writePdf(layouts: readonly PdfPageLayout[]): Blob {
  return new Blob(writePdfParts(layouts) as BlobPart[], { type: PDF_MEDIA_TYPE });
}

/// The bytes of a PDF file with one page per layout, in pieces to be written
/// one after another: the pictures' bytes are pieces of their own, not
/// copied. Rejects an empty list.
export function writePdfParts(layouts: readonly PdfPageLayout[]): Uint8Array[] {
  if (layouts.length === 0) throw new Error(NO_PAGES_TO_EXPORT);
  const encoder = new TextEncoder();
  const parts: Uint8Array[] = [HEADER];
  const offsets: number[] = [];
  let length = HEADER.length;
  const push = (part: Uint8Array) => {
    parts.push(part);
    length += part.length;
  };
  const text = (value: string) => push(encoder.encode(value));
  const object = (body: () => void) => {
    offsets.push(length);
    text(`${offsets.length} 0 obj\n`);
    body();
    text('\nendobj\n');
  };

  // Numbers: 1 catalogue, 2 page tree, then per page its page object, its
  // content stream and its images.
  const pageNumbers: number[] = [];
  let next = 3;
  for (const layout of layouts) {
    pageNumbers.push(next);
    next += 2 + layout.placements.length;
  }

  object(() => text('<< /Type /Catalog /Pages 2 0 R >>'));
  const kids = pageNumbers.map((n) => `${n} 0 R`).join(' ');
  object(() => text(`<< /Type /Pages /Count ${layouts.length} /Kids [${kids}] >>`));
  layouts.forEach((layout, p) => {
    const pageNumber = pageNumbers[p];
    const resources = layout.placements.map((_, k) => `/Im${k} ${pageNumber + 2 + k} 0 R`).join(' ');
    object(() =>
      text(
        `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${layout.width} ${layout.height}] ` +
          `/Resources << /XObject << ${resources} >> >> /Contents ${pageNumber + 1} 0 R >>`,
      ),
    );
    const operators = encoder.encode(layout.placements.map(drawing).join('\n'));
    object(() => {
      text(`<< /Length ${operators.length} >>\nstream\n`);
      push(operators);
      text('\nendstream');
    });
    for (const { img } of layout.placements) {
      object(() => {
        text(
          `<< /Type /XObject /Subtype /Image /Width ${img.width} /Height ${img.height} ` +
            `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${img.jpeg.length} >>\nstream\n`,
        );
        push(img.jpeg);
        text('\nendstream');
      });
    }
  });

  const xref = length;
  const size = offsets.length + 1;
  const entries = offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  text(`xref\n0 ${size}\n0000000000 65535 f \n${entries}`);
  text(`trailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return parts;
}

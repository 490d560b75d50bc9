// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { bytesOf, fixtureSheet, pdfImages, pdfInfo, qpdfCheck } from '../test/pdfTools';
import { fixed2, writePdf, type PdfPageLayout } from './pdfWriter';

const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString('latin1');
const A4 = { width: 595.28, height: 841.89 };
const A4_LANDSCAPE = { width: 841.89, height: 595.28 };
const at = (k: number, x: number, y: number, w: number, h: number, rotate = false) => ({ img: fixtureSheet(k), x, y, w, h, rotate });

async function written(layouts: PdfPageLayout[]): Promise<Uint8Array> {
  const blob = writePdf(layouts);
  expect(blob.type).toBe('application/pdf');
  const bytes = await bytesOf(blob);
  const check = await qpdfCheck(bytes);
  expect(check.output).toContain('No syntax or stream encoding errors found');
  expect(check.output).not.toMatch(/WARNING/i);
  expect(check.status).toBe(0);
  return bytes;
}

/**
 * Every xref entry points at the start of its "<n> 0 obj" line, and
 * startxref at "xref".
 */
function expectConsistentOffsets(pdf: Uint8Array) {
  const text = latin1(pdf);
  const startxref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
  expect(text.slice(startxref, startxref + 5)).toBe('xref\n');
  const entries = text.slice(startxref).match(/^\d{10} 00000 n \n/gm)!;
  entries.forEach((entry, i) => expect(text.slice(Number(entry.slice(0, 10))).startsWith(`${i + 1} 0 obj\n`)).toBe(true));
  return entries.length;
}

describe('writePdf', { timeout: 60_000 }, () => {
  it('writes a blank page byte for byte, the header comment as four high bytes', async () => {
    const pdf = await written([{ ...A4, placements: [] }]);
    expect([...pdf.subarray(9, 15)]).toEqual([0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]);
    expect(latin1(pdf)).toBe(
      '%PDF-1.4\n%\xe2\xe3\xcf\xd3\n' +
        '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' +
        '2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n' +
        '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject <<  >> >> /Contents 4 0 R >>\nendobj\n' +
        '4 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n' +
        'xref\n0 5\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n0000000247 00000 n \n' +
        'trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n296\n%%EOF\n',
    );
    expect((await pdfInfo(pdf)).Pages).toBe('1');
  });

  it('writes one sheet on an A4 page byte for byte, the JPEG unchanged', async () => {
    const sheet = fixtureSheet(1);
    const pdf = await written([{ ...A4, placements: [at(1, 0, 17, 595.28, 807.88)] }]);
    const head =
      '%PDF-1.4\n%\xe2\xe3\xcf\xd3\n' +
      '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' +
      '2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n' +
      '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n' +
      '4 0 obj\n<< /Length 43 >>\nstream\nq 595.28 0 0 807.88 0.00 17.00 cm /Im0 Do Q\nendstream\nendobj\n' +
      '5 0 obj\n<< /Type /XObject /Subtype /Image /Width 48 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 744 >>\nstream\n';
    const tail =
      '\nendstream\nendobj\n' +
      'xref\n0 6\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n0000000121 00000 n \n0000000257 00000 n \n0000000350 00000 n \n' +
      'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n1259\n%%EOF\n';
    expect(latin1(pdf)).toBe(head + latin1(sheet.jpeg) + tail);
    expect(expectConsistentOffsets(pdf)).toBe(5);
    expect((await pdfImages(pdf))).toEqual([{ page: 1, width: 48, height: 64, encoding: 'jpeg' }]);
  });

  it('numbers two pages of two images each consecutively, images in placement order', async () => {
    const pdf = await written([
      { ...A4_LANDSCAPE, placements: [at(1, 0, 12, 420.94, 571.28, true), at(2, 420.94, 12, 420.94, 571.28)] },
      { ...A4_LANDSCAPE, placements: [at(3, 0, 12, 420.94, 571.28), at(4, 420.94, 12, 420.94, 571.28, true)] },
    ]);
    const text = latin1(pdf);
    expect(text).toContain('/Type /Pages /Count 2 /Kids [3 0 R 7 0 R]');
    expect(text).toContain('3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.89 595.28] /Resources << /XObject << /Im0 5 0 R /Im1 6 0 R >> >> /Contents 4 0 R >>');
    expect(text).toContain('7 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.89 595.28] /Resources << /XObject << /Im0 9 0 R /Im1 10 0 R >> >> /Contents 8 0 R >>');
    expect(text).toContain(
      '4 0 obj\n<< /Length 94 >>\nstream\nq -420.94 0 0 -571.28 420.94 583.28 cm /Im0 Do Q\nq 420.94 0 0 571.28 420.94 12.00 cm /Im1 Do Q\nendstream',
    );
    expect(text).toContain('<< /Size 11 /Root 1 0 R >>');
    expect(expectConsistentOffsets(pdf)).toBe(10);
    expect((await pdfImages(pdf)).map(({ page, width }) => [page, width])).toEqual([[1, 48], [1, 56], [2, 64], [2, 72]]);
  });

  it('writes the shortest page size and letter landscape without decimals', async () => {
    const pdf = await written([{ width: 792, height: 612, placements: [at(5, 0, 37.29, 396, 537.43)] }]);
    expect(latin1(pdf)).toContain('/MediaBox [0 0 792 612]');
    expect(latin1(pdf)).toContain('q 396.00 0 0 537.43 0.00 37.29 cm /Im0 Do Q');
    expect((await pdfInfo(pdf))['Page size']).toMatch(/^792 x 612 pts/);
  });

  it('refuses an empty list', () => {
    expect(() => writePdf([])).toThrow('No pages to export');
  });
});

describe('two-decimal numbers of drawing operators', () => {
  const t = (value: number, expected: string) => expect(fixed2(value)).toBe(expected);
  it('rounds the binary value, ties away from zero', () => {
    t(0.125, '0.13');
    t(-0.125, '-0.13');
    t(17.005, '17.00');
    t(595.28, '595.28');
    t(12, '12.00');
    t(-420.94, '-420.94');
    t((595.28 * 1520) / 1120, '807.88');
    t((841.89 - (595.28 * 1520) / 1120) / 2, '17.00');
  });
});

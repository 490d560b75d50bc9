// Reads PDFs back with the tools readers rely on (qpdf, poppler), so tests
// prove files that real readers accept, not only the bytes we meant to write.

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

function withFile<T>(pdf: Uint8Array, use: (path: string, dir: string) => T): T {
  const dir = mkdtempSync(join(tmpdir(), 'folio-pdf-'));
  try {
    const path = join(dir, 'file.pdf');
    writeFileSync(path, pdf);
    return use(path, dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/// qpdf's verdict: status 0 means no errors and no warnings.
export function qpdfCheck(pdf: Uint8Array): { status: number | null; output: string } {
  return withFile(pdf, (path) => {
    const run = spawnSync('qpdf', ['--check', path], { encoding: 'utf8' });
    return { status: run.status, output: run.stdout + run.stderr };
  });
}

export function pdfInfo(pdf: Uint8Array): Record<string, string> {
  return withFile(pdf, (path) => {
    const out = execFileSync('pdfinfo', [path], { encoding: 'utf8' });
    return Object.fromEntries(out.split('\n').filter(Boolean).map((line) => {
      const colon = line.indexOf(':');
      return [line.slice(0, colon).trim(), line.slice(colon + 1).trim()];
    }));
  });
}

export interface ListedImage {
  page: number;
  width: number;
  height: number;
  encoding: string;
}

/// Every image as `pdfimages -list` gives it, page by page in drawing order.
export function pdfImages(pdf: Uint8Array): ListedImage[] {
  return withFile(pdf, (path) => {
    const out = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' });
    return out.split('\n').slice(2).filter((line) => line.trim()).map((line) => {
      const cells = line.trim().split(/\s+/);
      return { page: Number(cells[0]), width: Number(cells[3]), height: Number(cells[4]), encoding: cells[8] };
    });
  });
}

export interface GreyPage {
  width: number;
  height: number;
  /// 0 black … 255 white, row by row from the top.
  pixels: Uint8Array;
}

/// Every page rendered in grey at `dpi` by pdftoppm.
export function renderPages(pdf: Uint8Array, dpi: number): GreyPage[] {
  return withFile(pdf, (path, dir) => {
    execFileSync('pdftoppm', ['-gray', '-r', String(dpi), path, join(dir, 'page')]);
    return readdirSync(dir).filter((name) => name.endsWith('.pgm')).sort().map((name) => parsePgm(readFileSync(join(dir, name))));
  });
}

function parsePgm(data: Buffer): GreyPage {
  // "P5\n<w> <h>\n255\n" then one byte per pixel.
  const fields: string[] = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(data[at]))) at += 1;
    const start = at;
    while (!/\s/.test(String.fromCharCode(data[at]))) at += 1;
    fields.push(data.subarray(start, at).toString('latin1'));
  }
  const width = Number(fields[1]);
  const height = Number(fields[2]);
  return { width, height, pixels: new Uint8Array(data.subarray(at + 1, at + 1 + width * height)) };
}

/// Tiny real JPEGs: page k (1 to 12) is 40 + 8k pixels wide and 64 high,
/// white with a black 12-pixel square in its top-left corner, so a listed
/// width names the page and the square shows which way up it was drawn.
export function fixtureSheet(k: number): { jpeg: Uint8Array; width: number; height: number } {
  const url = new URL(`../print/__fixtures__/page-${String(k).padStart(2, '0')}.jpg`, import.meta.url);
  return { jpeg: new Uint8Array(readFileSync(url)), width: 40 + 8 * k, height: 64 };
}

// Reads PDFs back with the tools readers rely on (qpdf, poppler), so tests
// prove files that real readers accept, not only the bytes we meant to write.

import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

/** Runs a tool to its end; tests run many at once, so nothing here blocks. */
function run(tool: string, args: string[]): Promise<{ status: number; output: string }> {
  return new Promise((resolve) => {
    execFile(tool, args, { encoding: 'utf8' }, (error, stdout, stderr) =>
      resolve({ status: error ? Number(error.code ?? 1) : 0, output: stdout + stderr }),
    );
  });
}

async function withFile<T>(pdf: Uint8Array, use: (path: string, dir: string) => Promise<T>): Promise<T> {
  const dir = await mkdtemp(join(tmpdir(), 'folio-pdf-'));
  try {
    const path = join(dir, 'file.pdf');
    await writeFile(path, pdf);
    return await use(path, dir);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

async function output(tool: string, args: string[]): Promise<string> {
  const result = await run(tool, args);
  if (result.status !== 0) throw new Error(`${tool} failed: ${result.output}`);
  return result.output;
}

/** qpdf's verdict: status 0 means no errors and no warnings. */
export function qpdfCheck(pdf: Uint8Array): Promise<{ status: number; output: string }> {
  return withFile(pdf, (path) => run('qpdf', ['--check', path]));
}

export function pdfInfo(pdf: Uint8Array): Promise<Record<string, string>> {
  return withFile(pdf, async (path) => {
    const out = await output('pdfinfo', [path]);
    return Object.fromEntries(out.split('\n').filter(Boolean).map((line) => {
      const colon = line.indexOf(':');
      return [line.slice(0, colon).trim(), line.slice(colon + 1).trim()];
    }));
  });
}

/** The text of each page as pdftotext reads it, in page order. */
export function pdfPageTexts(pdf: Uint8Array): Promise<string[]> {
  return withFile(pdf, async (path) => {
    // pdftotext ends every page with a form feed.
    const out = await output('pdftotext', ['-enc', 'UTF-8', path, '-']);
    return out.split('\f').slice(0, -1).map((text) => text.trim());
  });
}

export interface ListedImage {
  page: number;
  width: number;
  height: number;
  encoding: string;
}

/** Every image as `pdfimages -list` gives it, page by page in drawing order. */
export function pdfImages(pdf: Uint8Array): Promise<ListedImage[]> {
  return withFile(pdf, async (path) => {
    const out = await output('pdfimages', ['-list', path]);
    return out.split('\n').slice(2).filter((line) => line.trim()).map((line) => {
      const cells = line.trim().split(/\s+/);
      return { page: Number(cells[0]), width: Number(cells[3]), height: Number(cells[4]), encoding: cells[8] };
    });
  });
}

export interface GreyPage {
  width: number;
  height: number;
  /** 0 black … 255 white, row by row from the top. */
  pixels: Uint8Array;
}

/** Every page rendered in grey at `dpi` by pdftoppm. */
export function renderPages(pdf: Uint8Array, dpi: number): Promise<GreyPage[]> {
  return withFile(pdf, async (path, dir) => {
    await output('pdftoppm', ['-gray', '-r', String(dpi), path, join(dir, 'page')]);
    const names = (await readdir(dir)).filter((name) => name.endsWith('.pgm')).sort();
    return Promise.all(names.map(async (name) => parsePgm(await readFile(join(dir, name)))));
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

/**
 * Tiny real JPEGs: page k (1 to 12) is 40 + 8k pixels wide and 64 high,
 * white with a black 12-pixel square in its top-left corner, so a listed
 * width names the page and the square shows which way up it was drawn.
 */
export function fixtureSheet(k: number): { jpeg: Uint8Array; width: number; height: number } {
  const url = new URL(`../print/__fixtures__/page-${String(k).padStart(2, '0')}.jpg`, import.meta.url);
  return { jpeg: new Uint8Array(readFileSync(url)), width: 40 + 8 * k, height: 64 };
}

// Print sheets to JPEG images: wait until a sheet is complete, then draw it
// with html2canvas, one sheet at a time.

import {
  A4_PORTRAIT,
  COULD_NOT_RENDER,
  JPEG_QUALITY,
  NO_PAGES_SELECTED,
  NO_PAGES_TO_EXPORT,
  PICTURES_MOUNT_WAIT_MS,
  RENDER_SCALE,
  SETTLE_MS,
} from './constants';
import { PdfPieces, writePdfParts, type PdfPageLayout, type RenderedSheet } from './pdfWriter';

const SHEET_PICTURES = 'img.page-image, img.ink-static';

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function sheetsOf(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('.print-sheet')];
}

/**
 * A sheet's pictures enter the document only after an effect has made
 * their object URLs: wait until each sheet holds the pictures it announced.
 */
async function picturesMounted(root: Element): Promise<void> {
  const deadline = performance.now() + PICTURES_MOUNT_WAIT_MS;
  const missing = () =>
    sheetsOf(root).some((sheet) => sheet.querySelectorAll(SHEET_PICTURES).length < Number(sheet.dataset.pictures ?? 0));
  while (missing() && performance.now() < deadline) await nextFrame();
}

function settled(img: HTMLImageElement): Promise<void> {
  if (img.complete) return Promise.resolve();
  return new Promise((resolve) => {
    img.addEventListener('load', () => resolve(), { once: true });
    img.addEventListener('error', () => resolve(), { once: true });
  });
}

/**
 * Resolves once every picture under `root` has loaded or failed, the fonts
 * are ready and the engine had a moment to paint.
 */
export async function waitForSheets(root: Element): Promise<void> {
  await picturesMounted(root);
  await Promise.all([...root.querySelectorAll('img')].map(settled));
  if (document.fonts) await document.fonts.ready;
  await delay(SETTLE_MS);
}

/**
 * In the renderer's copy of the document, placed pictures get a cropping
 * box: the renderer ignores object-fit and would stretch them.
 */
function cropPictures(original: HTMLElement, clone: HTMLElement): void {
  const originals = original.querySelectorAll<HTMLImageElement>('img.page-image');
  clone.querySelectorAll<HTMLImageElement>('img.page-image').forEach((img, i) => {
    const source = originals[i];
    if (!source?.naturalWidth || !source.naturalHeight) return;
    const style = getComputedStyle(source);
    const boxWidth = source.clientWidth;
    const boxHeight = source.clientHeight;
    const scale = Math.max(boxWidth / source.naturalWidth, boxHeight / source.naturalHeight);
    const width = source.naturalWidth * scale;
    const height = source.naturalHeight * scale;
    const box = clone.ownerDocument.createElement('div');
    box.className = 'page-image print-crop';
    box.style.cssText = img.style.cssText;
    const inner = img.cloneNode() as HTMLImageElement;
    inner.removeAttribute('class');
    inner.style.cssText = '';
    Object.assign(inner.style, {
      left: `${parseFloat(style.paddingLeft) + (boxWidth - width) / 2}px`,
      top: `${parseFloat(style.paddingTop) + (boxHeight - height) / 2}px`,
      width: `${width}px`,
      height: `${height}px`,
    });
    box.append(inner);
    img.replaceWith(box);
  });
}

/**
 * Draws each sheet under `root` as a JPEG twice its CSS size, in document
 * order, and hands it to `take` (with its index and the number of sheets)
 * before the next is drawn, so that it need not be kept.
 */
export async function renderEachSheet(
  root: Element,
  take: (sheet: RenderedSheet, index: number, count: number) => Promise<void> | void,
): Promise<void> {
  const { default: html2canvas } = await import('html2canvas');
  await waitForSheets(root);
  const sheets = sheetsOf(root);
  if (sheets.length === 0) throw new Error(NO_PAGES_SELECTED);
  for (const [index, sheet] of sheets.entries()) {
    const canvas = await html2canvas(sheet, {
      scale: RENDER_SCALE,
      backgroundColor: null,
      useCORS: true,
      logging: false,
      // The renderer copies the whole document for each sheet: leaving out
      // the other sheets and the screen keeps the export linear in pages.
      ignoreElements: (element) =>
        !(element.contains(sheet) || sheet.contains(element) || element.closest('head') || /^(STYLE|LINK)$/.test(element.tagName)),
      onclone: (_document, clone) => cropPictures(sheet, clone),
    });
    const { width, height } = canvas;
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', JPEG_QUALITY));
    // Let the engine drop the canvas's pixels now, not at collection.
    canvas.width = 0;
    canvas.height = 0;
    if (!blob) throw new Error(COULD_NOT_RENDER);
    await take({ jpeg: new Uint8Array(await blob.arrayBuffer()), width, height }, index, sheets.length);
  }
}

/** Each sheet under `root` as a JPEG twice its CSS size, in document order. */
export async function renderSheets(root: Element): Promise<RenderedSheet[]> {
  const rendered: RenderedSheet[] = [];
  await renderEachSheet(root, (sheet) => void rendered.push(sheet));
  return rendered;
}

/**
 * A sheet on an A4 portrait page, at the page's full width and centred
 * from top to bottom.
 */
function a4Page(img: RenderedSheet): PdfPageLayout {
  const { width, height } = A4_PORTRAIT;
  const h = (width * img.height) / img.width;
  return { width, height, placements: [{ img, x: 0, y: Math.max(0, (height - h) / 2), w: width, h, rotate: false }] };
}

/**
 * One A4 portrait page per sheet, the sheet at the page's full width and
 * centred from top to bottom: the file's bytes in pieces, which go to the
 * file as they are (a long export holds its pictures once, not thrice).
 */
export function singlePagePdf(sheets: readonly RenderedSheet[]): Uint8Array[] {
  if (sheets.length === 0) throw new Error(NO_PAGES_TO_EXPORT);
  return writePdfParts(sheets.map(a4Page));
}

/**
 * The PDF `singlePagePdf` makes of the sheets under `root`, handed to
 * `write` piece by piece as each sheet is drawn: no sheet's picture is
 * held once it is written.
 */
export async function streamSinglePagePdf(root: Element, write: (pieces: Uint8Array[]) => Promise<void>): Promise<void> {
  let pdf: PdfPieces | null = null;
  await renderEachSheet(root, async (sheet, index, count) => {
    if (index === 0) {
      pdf = new PdfPieces(Array.from({ length: count }, () => 1));
      await write(pdf.start());
    }
    await write(pdf!.page(a4Page(sheet)));
  });
  await write(pdf!.end());
}

// What the print and export commands do with a print root: PDFs saved
// through the save dialog, or the sheets handed to the print dialog.

import { isDesktopApp } from '../platform/appInfo';
import { invoke, openHostBody } from '../platform/host';
import { bookletPdfs, type BookletOptions } from './booklet';
import { BOOKLET_ONE, BOOKLET_PART_1, BOOKLET_PART_2 } from './constants';
import { fitFileName, replaceForbidden } from './fileNames';
import { renderSheets, singlePagePdf, streamSinglePagePdf, waitForSheets } from './renderSheets';
import { saveFile } from './saveFile';

/** `name` made a safe file name ending in `ending`, cut so the whole fits. */
const pdfName = (name: string, ending: string) => fitFileName(replaceForbidden(name), ending);

/** Saves the sheets as one PDF of A4 pages; false when the dialog was cancelled. */
export async function exportPdf(root: Element, name: string): Promise<boolean> {
  if (!isDesktopApp) return saveFile(singlePagePdf(await renderSheets(root)), pdfName(name, '.pdf'), 'pdf');
  // Each sheet's piece of the file goes to the host as soon as it is drawn:
  // the page never holds the whole file, nor its text on the way.
  const pdf = openHostBody();
  try {
    await streamSinglePagePdf(root, (pieces) => pdf.append(pieces));
  } catch (error) {
    pdf.discard();
    throw error;
  }
  return saveFile(pdf, pdfName(name, '.pdf'), 'pdf');
}

/**
 * Saves the sheets as a booklet: one PDF, or two to be printed in order.
 * A cancelled dialog stops at once (no second part is offered).
 */
export async function exportBookletPdf(root: Element, name: string, options: BookletOptions): Promise<boolean> {
  const pdfs = bookletPdfs(await renderSheets(root), options);
  const endings = pdfs.length === 1 ? [BOOKLET_ONE] : [BOOKLET_PART_1, BOOKLET_PART_2];
  for (const [i, pdf] of pdfs.entries()) {
    if (!(await saveFile(pdf, pdfName(name, endings[i]), 'pdf'))) return false;
  }
  return true;
}

/** Prints the document, whose print styles show only the sheets. */
export async function printSheets(root: Element): Promise<void> {
  await waitForSheets(root);
  if (isDesktopApp) await invoke('print_webview');
  else window.print();
}

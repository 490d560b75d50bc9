import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';
import { openHostNotebook } from '../support/hostNotebook';
import { startPrintServer } from '../support/printServer';
import { pdfImages, pdfInfo, pdfPageTexts, qpdfCheck, renderPages } from '../../web/test/pdfTools';

// Print and export on the host's own engine: PDFs saved through the save
// dialog's test hook, and printing through the print hook, which chooses
// "Print to file" (and a page range) instead of asking.

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

async function click(page: Page, xpath: string) {
  await waitFor(async () => (await page.$$(`xpath/${xpath}`)).length > 0, xpath);
  const [element] = await page.$$(`xpath/${xpath}`);
  await element.click();
}
const dialogButton = (text: string) => `//*[@role="dialog"]//button[text()="${text}"]`;
const label = (text: string) => `//*[@role="dialog"]//label[contains(., "${text}")]`;
const statusText = (page: Page) =>
  page.evaluate(() => {
    const line = document.querySelector('.panel .modal-actions')?.previousElementSibling;
    // The status line stands between the count line and the buttons.
    return !line || / selected\./.test(line.textContent ?? '') ? '' : `${line.className}: ${line.textContent}`;
  });
const readLog = (path: string) =>
  existsSync(path) ? readFileSync(path, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line)) : [];
/** The file once it is whole: qpdf accepts it. */
async function wholePdf(path: string) {
  let bytes = new Uint8Array();
  await waitFor(async () => {
    if (!existsSync(path)) return false;
    bytes = new Uint8Array(readFileSync(path));
    return (await qpdfCheck(bytes)).status === 0;
  }, path, 60_000);
  return bytes;
}

/** Which of `words` each page's text holds, as whole words. */
const wordsPerPage = (texts: string[], words: string[]) =>
  texts.map((text) => words.filter((word) => new RegExp(`\\b${word}\\b`).test(text)));

/** Prints a notebook of one tree name to a page, every page. */
const trees = ['Alder', 'Birch', 'Cedar', 'Dogwood'];
async function printTrees(page: Page) {
  await openHostNotebook(page, trees.map((tree) => `<p>${tree}</p>`));
  await click(page, '//button[text()="Print / PDF"]');
  await click(page, label('Entire notebook (4 pages)'));
  await click(page, dialogButton('Print…'));
}

describe('print and export in the host', () => {
  it('exports, saves a booklet in two parts, stops at a cancel, and prints four whole sheets', async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-print-'));
    const at = (name: string) => join(folder, name);
    const log = at('dialogs.log');
    const host = await launchHost({
      home,
      display,
      env: {
        FOLIO_TEST_DIALOG_ANSWERS: JSON.stringify([at('chosen.pdf'), at('part one.pdf'), at('part two.pdf'), '']),
        FOLIO_TEST_DIALOG_LOG: log,
        FOLIO_TEST_PRINT_TO: at('printed.pdf'),
      },
    });
    try {
      const page = host.page!;
      await openHostNotebook(page, ['<p>one</p>', '<p>two</p>', '<p>three</p>', '<p>four</p>']);
      await click(page, '//button[text()="Print / PDF"]');
      await click(page, label('Entire notebook (4 pages)'));

      await click(page, dialogButton('Export as PDF'));
      const single = await wholePdf(at('chosen.pdf'));
      expect((await pdfInfo(single)).Pages).toBe('4');
      expect((await pdfImages(single)).map((image) => [image.width, image.height])).toEqual(Array(4).fill([1120, 1520]));
      await waitFor(async () => (await statusText(page)) === 'dim: PDF saved.', 'PDF saved.');
      const pdfFilter = [{ name: 'pdf', extensions: ['pdf'] }];
      expect(readLog(log)).toEqual([
        { service: 'dialog:save', defaultPath: 'Host diary.pdf', filters: pdfFilter, defaultSuffix: 'pdf' },
      ]);

      await click(page, label('Booklet:'));
      await page.select('select[aria-label="My printer"]', 'single-back');
      await click(page, dialogButton('Export as PDF'));
      await waitFor(async () => (await statusText(page)) === 'dim: Both PDFs saved. Print part 1 first.', 'both saved');
      expect((await pdfInfo(await wholePdf(at('part one.pdf')))).Pages).toBe('1');
      expect((await pdfInfo(await wholePdf(at('part two.pdf')))).Pages).toBe('1');
      expect(readLog(log).slice(1).map((entry) => entry.defaultPath)).toEqual([
        'Host diary (booklet, part 1 - print this first).pdf',
        'Host diary (booklet, part 2 - print this second).pdf',
      ]);

      // Cancelling the first part's dialog offers no second one.
      await click(page, dialogButton('Export as PDF'));
      await waitFor(() => page.evaluate(() => !document.querySelector('.panel button.btn[disabled]:not(.primary)')), 'the job to end');
      await waitFor(async () => readLog(log).length === 4, 'the third dialog');
      // The job has ended: a second part's dialog would have been logged before now.
      expect(readLog(log).length).toBe(4);
      expect(await statusText(page)).toBe('');

      await click(page, label('Booklet:'));
      await click(page, dialogButton('Print…'));
      const printed = await wholePdf(at('printed.pdf'));
      expect((await pdfInfo(printed)).Pages).toBe('4');
      // The sheets' text stays text: rendered once, not redrawn as images.
      expect(wordsPerPage(await pdfPageTexts(printed), ['one', 'two', 'three', 'four'])).toEqual([['one'], ['two'], ['three'], ['four']]);
      const paper = 0.299 * 0xfa + 0.587 * 0xf3 + 0.114 * 0xe2; // classic paper in grey
      for (const render of await renderPages(printed, 20)) {
        const grey = (fx: number, fy: number) => render.pixels[Math.floor(fy * render.height) * render.width + Math.floor(fx * render.width)];
        // The sheet fills the middle of the page in its paper colour, and
        // nothing of the window is printed beside or below it.
        expect(Math.abs(grey(0.5, 0.85) - paper)).toBeLessThan(6);
        expect(grey(0.02, 0.5)).toBeGreaterThan(250);
        expect(grey(0.5, 0.99)).toBeGreaterThan(250);
      }
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('prints the chosen page range, one sheet to a page in order', async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-print-'));
    const host = await launchHost({
      home,
      display,
      env: { FOLIO_TEST_PRINT_TO: join(folder, 'range.pdf'), FOLIO_TEST_PRINT_PAGES: '2-4' },
    });
    try {
      await printTrees(host.page!);
      const printed = await wholePdf(join(folder, 'range.pdf'));
      expect(wordsPerPage(await pdfPageTexts(printed), trees)).toEqual([['Birch'], ['Cedar'], ['Dogwood']]);
      // Nothing but the printed file is left beside it.
      expect(readdirSync(folder)).toEqual(['range.pdf']);
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('prints to a printer as one PDF job, one sheet to a page in order, in the chosen copies', async () => {
    const server = await startPrintServer();
    const home = makeHome();
    const host = await launchHost({
      home,
      display,
      env: { CUPS_SERVER: server.socket, FOLIO_TEST_PRINTER: server.printer, FOLIO_TEST_PRINT_COPIES: '2' },
    });
    try {
      await printTrees(host.page!);
      const printed = await wholePdf(server.output);
      expect(wordsPerPage(await pdfPageTexts(printed), trees)).toEqual(trees.map((tree) => [tree]));
      // The print system makes the copies, from the one document.
      expect(server.job()?.copies).toBe('2');
      expect(server.job()?.options.split(' ')).toEqual(expect.arrayContaining(['collate', 'media=A4']));
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      await server.stop();
    }
  });

  it.each([
    ['a printer that turns jobs away', true, {}, /^The print job could not be created: .*not accepting jobs/],
    ['a file in a folder that is not there', false, { FOLIO_TEST_PRINT_TO: '/nonexistent-folder/printed.pdf' }, /^The printed file could not be written: No such file or directory/],
  ])('tells in the dialog that printing to %s failed', async (_, refuse, env, sentence) => {
    const server = await startPrintServer();
    if (refuse) await server.refuseJobs();
    const home = makeHome();
    const host = await launchHost({ home, display, env: { CUPS_SERVER: server.socket, FOLIO_TEST_PRINTER: server.printer, ...env } });
    try {
      const page = host.page!;
      await printTrees(page);
      await waitFor(async () => (await statusText(page)).startsWith('error-text: '), 'the failure in the status line');
      expect((await statusText(page)).slice('error-text: '.length)).toMatch(sentence);
      // The dialog is free for another try.
      expect(await page.evaluate(() => document.querySelector('.panel button.btn[disabled]'))).toBeNull();
      expect(existsSync(server.output)).toBe(false);
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      await server.stop();
    }
  });

  it('"Print notebooks" saves two picked notebooks as one PDF', async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-print-'));
    const file = join(folder, 'Notebooks.pdf');
    const host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWERS: JSON.stringify([file]) } });
    try {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => !!window.__folioStore), 'the store hook');
      await page.evaluate(async () => {
        const store = window.__folioStore!;
        const first = (await store.createNotebook('First', '', '', 'classic')) as { id: string };
        await store.createNotebook('Second', '', '', 'forest');
        await store.insertPage(first.id);
      });
      await click(page, '//button[text()="Select"]');
      await click(page, '//*[@title="Select First"]');
      await click(page, '//*[@title="Select Second"]');
      await click(page, '//*[@role="toolbar"]//button[text()="Print…"]');
      await click(page, dialogButton('Export as PDF'));
      const bytes = await wholePdf(file);
      expect((await pdfInfo(bytes)).Pages).toBe('3');
      await waitFor(() => page.evaluate(() => document.querySelector('.top-banner .banner-text')?.textContent === 'PDF saved.'), 'the note');
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

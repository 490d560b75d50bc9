import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { readFile } from 'node:fs/promises';
import { launchBrowser } from '../support/browser';
import { addNotebooks, openApp } from '../support/homeApp';
import { openNotebook, type OpenNotebook } from '../support/notebookView';
import { pdfImages, pdfInfo, qpdfCheck, renderPages, type GreyPage } from '../../web/test/pdfTools';

// Print and export from the open notebook and the shelf, in the plain
// browser: PDFs arrive as downloads and are read back with qpdf and poppler.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

// Rendering is slow on a loaded machine.
const LONG = { timeout: 30_000 };
// A 2 by 1 red PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGP4z8DAwMDAAAAXAAL/5D1aTwAAAABJRU5ErkJggg==';
const texts = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);
const dialog = (nb: OpenNotebook) => nb.page.getByRole('dialog', { name: 'Print & Export' });
const button = (nb: OpenNotebook, name: string) => dialog(nb).getByRole('button', { name, exact: true });

async function openPrint(nb: OpenNotebook) {
  await nb.page.locator('.bottom-bar').getByRole('button', { name: 'Print / PDF', exact: true }).click();
  await dialog(nb).waitFor();
}

/** Clicks `click` and collects the downloads it starts, in order. */
async function downloads(page: Page, count: number, click: () => Promise<void>) {
  // In the order the downloads began: a smaller second file may finish first.
  const files: { name: string; bytes: Uint8Array }[] = [];
  let finished = 0;
  const arrived = new Promise<void>((resolve) => {
    page.on('download', async (download) => {
      const file = { name: download.suggestedFilename(), bytes: new Uint8Array() };
      files.push(file);
      file.bytes = new Uint8Array(await readFile(await download.path()));
      finished += 1;
      if (finished === count) resolve();
    });
  });
  await click();
  await arrived;
  return files;
}

async function status(nb: OpenNotebook) {
  const line = dialog(nb).locator('p.dim, p.error-text').last();
  return { text: await line.textContent(), className: await line.getAttribute('class') };
}

/** The mean grey (0 black, 255 white) of a box given in fractions of the page. */
function meanGrey(render: GreyPage, box: { x: number; y: number; w: number; h: number }) {
  let sum = 0;
  let n = 0;
  for (let y = Math.floor(box.y * render.height); y < (box.y + box.h) * render.height; y += 1)
    for (let x = Math.floor(box.x * render.width); x < (box.x + box.w) * render.width; x += 1) {
      sum += render.pixels[y * render.width + x];
      n += 1;
    }
  return sum / n;
}

describe('Print & Export dialog', () => {
  it('exports four pages as "<title>.pdf": four A4 pages of 1120 × 1520 pictures', async () => {
    const nb = await openNotebook(browser, { pages: texts(4), title: 'Trip' });
    await openPrint(nb);
    expect(await dialog(nb).locator('.radio-list label').allTextContents()).toEqual([
      'Current page (1)',
      'Entire notebook (4 pages)',
      'Page rangeFrom To ',
      'Custom pages',
    ]);
    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    expect(await nb.page.locator('.print-root .print-sheet').count()).toBe(4);
    const [file] = await downloads(nb.page, 1, () => button(nb, 'Export as PDF').click());
    expect(file.name).toBe('Trip.pdf');
    expect((await qpdfCheck(file.bytes)).status).toBe(0);
    const info = await pdfInfo(file.bytes);
    expect(info.Pages).toBe('4');
    expect(info['Page size']).toMatch(/^595\.28 x 841\.89 pts/);
    expect((await pdfImages(file.bytes)).map(({ width, height, encoding }) => [width, height, encoding])).toEqual(
      Array(4).fill([1120, 1520, 'jpeg']),
    );
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'PDF saved.', className: 'dim' });
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('renders a placed picture that enters the page after the sheet, and a plain sheet white without rules', async () => {
    const nb = await openNotebook(browser, { pages: ['', ''], title: 'Pictures' });
    await nb.page.evaluate(async (id) => {
      const store = window.__folioStore!;
      const [first] = (await store.loadPages(id)) as { id: string }[];
      const canvas = new OffscreenCanvas(200, 100);
      const ctx = canvas.getContext('2d')!;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, 200, 100);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      await store.db.pages.update(first.id, { images: [{ id: 'pic', x: 100, y: 200, width: 300, height: 300, rotation: 0, blob }] });
    }, nb.notebookId);
    await openPrint(nb);
    // Straight away: the sheet's picture is made in an effect after it mounts.
    const [themed] = await downloads(nb.page, 1, () => button(nb, 'Export as PDF').click());
    const [page] = await renderPages(themed.bytes, 30);
    // The sheet spans the page's width and 807.88 of its 841.89 points.
    const sheet = (x: number, y: number, w: number, h: number) => ({ x: x / 560, y: (17 + (y / 760) * 807.88) / 841.89, w: w / 560, h: ((h / 760) * 807.88) / 841.89 });
    // Black, and cropped like on screen: the box is square, the picture not.
    expect(meanGrey(page, sheet(130, 230, 240, 240))).toBeLessThan(40);
    const paper = meanGrey(page, sheet(20, 600, 60, 60));
    expect(paper).toBeLessThan(250);

    await dialog(nb).getByText('Plain white background (no notebook page or ruled lines)').click();
    expect(await dialog(nb).locator('p.dim').first().textContent()).toBe('1 page selected.');
    const [plain] = await downloads(nb.page, 1, () => button(nb, 'Export as PDF').click());
    const [white] = await renderPages(plain.bytes, 30);
    // No paper colour and no ruled lines anywhere below the picture.
    let darkest = 255;
    const below = sheet(0, 560, 560, 150);
    for (let y = Math.floor(below.y * white.height); y < (below.y + below.h) * white.height; y += 1)
      for (let x = 0; x < white.width; x += 1) darkest = Math.min(darkest, white.pixels[y * white.width + x]);
    expect(darkest).toBeGreaterThanOrEqual(250);
    await nb.context.close();
  });

  it('prints only the sheets, one whole sheet per printed page, and no banner', async () => {
    const nb = await openNotebook(browser, { pages: texts(4), title: 'Printed' });
    // A banner of the root, above every screen.
    await nb.page.evaluate((pageId) => {
      window.dispatchEvent(new CustomEvent('fv:unsaved-page-text', { detail: { pageId, html: '<p>lost words</p>' } }));
    }, await nb.side('left').getAttribute('data-page-id'));
    await nb.page.locator('.top-banner').waitFor();
    await openPrint(nb);
    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    await nb.page.locator('.print-sheet').nth(3).waitFor({ state: 'attached' });
    await nb.page.emulateMedia({ media: 'print' });
    // Every box that prints is a sheet, inside one, or one of the sheets' ancestors.
    const printed = await nb.page.evaluate(() =>
      [...document.body.querySelectorAll('*')]
        .filter((e) => e.getClientRects().length > 0 && !e.closest('.print-root') && !e.querySelector('.print-root'))
        .map((e) => e.className || e.tagName),
    );
    expect(printed).toEqual([]);
    await nb.page.emulateMedia({ media: null });
    const pdf = new Uint8Array(await nb.page.pdf({ format: 'A4' }));
    expect((await pdfInfo(pdf)).Pages).toBe('4');
    for (const [i, render] of (await renderPages(pdf, 20)).entries()) {
      // The sheet (560 × 760 zoomed by 1.35, 12 px down, centred) in the
      // paper colour; nothing of the notebook view or the dialog around it.
      const px = (css: number) => (css / 96) * 20;
      const left = (render.width - px(756)) / 2;
      const inside = { x: (left + 4) / render.width, y: px(16) / render.height, w: (px(756) - 8) / render.width, h: (px(1026) - 8) / render.height };
      expect(meanGrey(render, { ...inside, y: inside.y + inside.h * 0.8, h: inside.h * 0.15 }), `page ${i + 1}`).toBeLessThan(250);
      expect(meanGrey(render, { x: 0, y: (px(1026) + px(16)) / render.height, w: 1, h: 0.02 })).toBeGreaterThan(253);
    }
    await nb.context.close();
  });

  it('booklet: "Print…" off with its title; one PDF for duplex, two in order for one side', async () => {
    const nb = await openNotebook(browser, { pages: texts(4), title: '' });
    await openPrint(nb);
    const print = button(nb, 'Print…');
    const countLine = () => dialog(nb).locator('p.dim', { hasText: / selected\./ }).textContent();
    expect(await countLine()).toBe('1 page selected. Enable “Background graphics” in the print dialog to keep paper and lines.');
    await dialog(nb).getByText('Booklet: two pages on each sheet, in the order for folding (PDF only)').click();
    expect(await print.isDisabled()).toBe(true);
    expect(await print.getAttribute('title')).toBe('A booklet is made as a PDF: export it, then print the PDF on both sides');
    // A booklet is only ever exported: the hint for the print dialog does not apply.
    expect(await countLine()).toBe('1 page selected.');
    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    const [one] = await downloads(nb.page, 1, () => button(nb, 'Export as PDF').click());
    expect(one.name).toBe('Notebook (booklet).pdf');
    expect((await pdfInfo(one.bytes)).Pages).toBe('2');
    expect((await pdfInfo(one.bytes))['Page size']).toMatch(/^841\.89 x 595\.28 pts/);
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'PDF saved.', className: 'dim' });

    await dialog(nb).getByLabel('My printer').selectOption('single-back');
    await dialog(nb).getByLabel('Paper size').selectOption('letter');
    expect(await dialog(nb).locator('.booklet-options p.dim').textContent()).toMatch(/^Two PDFs are saved\. Print part 1 first\. Turn the printed pile over/);
    const parts = await downloads(nb.page, 2, () => button(nb, 'Export as PDF').click());
    expect(parts.map((p) => p.name)).toEqual([
      'Notebook (booklet, part 1 - print this first).pdf',
      'Notebook (booklet, part 2 - print this second).pdf',
    ]);
    for (const part of parts) expect((await pdfInfo(part.bytes))['Page size']).toMatch(/^792 x 612 pts/);
    // A success, though its text does not end in "saved.".
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'Both PDFs saved. Print part 1 first.', className: 'dim' });

    await dialog(nb).getByText('Booklet: two pages on each sheet, in the order for folding (PDF only)').click();
    expect(await print.isDisabled()).toBe(false);
    expect(await countLine()).toBe('4 pages selected. Enable “Background graphics” in the print dialog to keep paper and lines.');
    await nb.context.close();
  });

  it('"Skip blank pages" keeps a page whose only content is a picture in its text', async () => {
    const picture = `<figure data-pageimage="1"><img src="data:image/png;base64,${PNG}" width="40" height="20"></figure>`;
    const nb = await openNotebook(browser, { pages: ['<p>words</p>', picture, '', ''], title: 'Album' });
    await openPrint(nb);
    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    await dialog(nb).getByText('Skip blank pages').click();
    expect(await dialog(nb).locator('p.dim').first().textContent()).toMatch(/^2 pages selected\./);
    expect(await nb.page.locator('.print-root .print-sheet img').count()).toBe(1);
    await nb.context.close();
  });

  it('shows failures in the status line, and the dialog stays while a job runs', async () => {
    const nb = await openNotebook(browser, { pages: ['', '<p>text</p>', '', ''], title: 'Blanks' });
    await openPrint(nb);
    await dialog(nb).getByText('Custom pages').click();
    expect(await dialog(nb).locator('p.dim').first().textContent()).toBe(
      '0 pages selected. Enable “Background graphics” in the print dialog to keep paper and lines.',
    );
    await button(nb, 'Export as PDF').click();
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'Choose at least one valid page.', className: 'error-text' });

    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    await dialog(nb).getByText('Skip blank pages').click();
    expect(await dialog(nb).locator('p.dim').first().textContent()).toMatch(/^1 page selected\./);
    await dialog(nb).getByPlaceholder('4, 7, 11, 18').fill('1, 3');
    await button(nb, 'Print…').click();
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'Choose at least one valid page.', className: 'error-text' });

    // A renderer that cannot encode: the message, and the dialog kept open
    // through Escape while the job runs.
    await dialog(nb).getByText('Entire notebook (4 pages)').click();
    await nb.page.evaluate(() => {
      const original = HTMLCanvasElement.prototype.toBlob;
      HTMLCanvasElement.prototype.toBlob = function (callback) {
        setTimeout(() => callback(null), 500);
        void original;
      };
    });
    await button(nb, 'Export as PDF').click();
    await expect.poll(() => button(nb, 'Working…').isDisabled(), LONG).toBe(true);
    await nb.page.keyboard.press('Escape');
    await nb.page.locator('.modal-backdrop').click({ position: { x: 5, y: 5 } });
    await expect.poll(() => status(nb), LONG).toEqual({ text: 'Could not render a page', className: 'error-text' });
    expect(await dialog(nb).count()).toBe(1);
    await nb.page.keyboard.press('Escape');
    await expect.poll(() => dialog(nb).count(), LONG).toBe(0);
    await nb.context.close();
  });
});

describe('A job while the notebook changes', () => {
  // Six of these fill a page; the rest runs on.
  const line = '<p>' + 'A line of a diary page, written by hand. '.repeat(3) + '</p>';
  const pdfPages = async (bytes: Uint8Array) => Number((await pdfInfo(bytes)).Pages);
  // A job over a dozen sheets that first waits for text flowing on through
  // the notebook takes most of a minute on a loaded two-core machine.
  const JOB = { timeout: 120_000 };

  /** Exports every page; `start` presses "Export as PDF" among its own steps. */
  async function exportAll(nb: OpenNotebook, pages: number, start: () => Promise<void>) {
    await openPrint(nb);
    await dialog(nb).getByText(`Entire notebook (${pages} pages)`).click();
    const file = downloads(nb.page, 1, start);
    await expect.poll(() => status(nb), JOB).toEqual({ text: 'PDF saved.', className: 'dim' });
    const [pdf] = await file;
    expect((await qpdfCheck(pdf.bytes)).status).toBe(0);
    expect(nb.errors).toEqual([]);
    return pdf.bytes;
  }

  it('waits for text still on its way to a later page, and draws it there', { timeout: 180_000 }, async () => {
    const nb = await openNotebook(browser, { pages: texts(4), title: 'Moving' });
    const third = await nb.page.evaluate(() => window.__folioNotebookView!.pages()[2].id);
    // Text cut off page 3 and not yet written anywhere, as when a page
    // overflows, and the export pressed at once: the text comes to rest on
    // page 4 and new pages after it, one page at a time.
    const pdf = await exportAll(nb, 4, () =>
      nb.page.evaluate(
        ([id, html]) => {
          window.__folioNotebookView!.queueOverflow(id, html, 1, false);
          [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find((b) => b.textContent === 'Export as PDF')!.click();
        },
        [third, line.repeat(48)],
      ),
    );
    const stored = await nb.page.evaluate(async () => (await window.__folioNotebookView!.stored()).length);
    expect(stored).toBeGreaterThan(10);
    // Every page fits its sheet once the text is written.
    expect(await pdfPages(pdf)).toBe(stored);
    await nb.context.close();
  });

  it('draws the pages as they were when it began, though one is cut short while it draws', { timeout: 180_000 }, async () => {
    const nb = await openNotebook(browser, { pages: [...texts(7), line.repeat(10)], title: 'Held' });
    // Page 8 runs on to a second sheet.
    const pdf = await exportAll(nb, 8, async () => {
      await button(nb, 'Export as PDF').click();
      await nb.page.locator('iframe.html2canvas-container').waitFor({ state: 'attached' });
      await nb.page.evaluate(async () => {
        const pages = (await window.__folioStore!.loadPages(window.__folioNotebookView!.notebookId)) as { id: string }[];
        await window.__folioStore!.updatePage(pages[7].id, { contentHTML: '<p>page 8</p>' });
      });
    });
    expect(await pdfPages(pdf)).toBe(9);
    // The job over, the sheets show the page as it is now.
    await expect.poll(() => nb.page.locator('.print-root .print-sheet').count(), LONG).toBe(8);
    await nb.context.close();
  });
});

describe('Print notebooks on the shelf', () => {
  it('prints two picked notebooks in pick order as "Notebooks.pdf"', async () => {
    const { context, page } = await openApp(browser);
    const [a, b] = await addNotebooks(page, [{ title: 'Alpha', text: 'one' }, { title: 'Beta', text: 'two' }]);
    await page.evaluate(async (id) => void (await window.__folioStore.insertPage(id)), b);
    void a;
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    for (const title of ['Beta', 'Alpha']) await page.getByTitle(`Select ${title}`, { exact: true }).click();
    await page.getByRole('toolbar', { name: 'Selected notebooks' }).getByRole('button', { name: 'Print…' }).click();
    const box = page.getByRole('dialog', { name: 'Print notebooks' });
    expect(await box.locator('h2').textContent()).toBe('Print 2 notebooks');
    expect(await box.locator('p.dim').textContent()).toBe('In selection order: Beta (2 pages), Alpha (1 pages).');
    // Sheets of each notebook in its colours; page 1 right, page 2 left.
    expect(await page.locator('main.home > .print-root > .print-notebook').evaluateAll((els) => els.map((e) => getComputedStyle(e).display))).toEqual(['contents', 'contents']);
    expect(await page.locator('.print-root .print-sheet .page').evaluateAll((els) => els.map((e) => e.classList.contains('right') ? 'right' : 'left'))).toEqual(['right', 'left', 'right']);
    const [file] = await downloads(page, 1, () => box.getByRole('button', { name: 'Export as PDF' }).click());
    expect(file.name).toBe('Notebooks.pdf');
    expect((await pdfInfo(file.bytes)).Pages).toBe('3');
    await page.waitForFunction(() => document.querySelector('.top-banner .banner-text')?.textContent === 'PDF saved.');
    await box.getByRole('button', { name: 'Close' }).click();
    await expect.poll(() => box.count(), LONG).toBe(0);
    await context.close();
  });
});

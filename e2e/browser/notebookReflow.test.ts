import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { measurePageRows, openNotebook, pasteHtml, type NotebookSeed, type OpenNotebook } from '../support/notebookView';
import { fold, words } from '../support/pagesHarness';

// Text that no longer fits its page, whatever made it so (a change of the
// paper's spacing or margins, a long paste, typing on an early page), flows
// on by itself: every word stays in the stored pages, in order, no page's
// text runs past its column, the caret stays where the user types, and the
// print sheets show every word.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

// Conditions the flow reaches by itself; a loaded machine may take a while.
const SETTLE = { timeout: 30_000, intervals: [100, 250, 500] };

const view = <T>(nb: OpenNotebook, fn: () => T) => nb.page.evaluate(fn);
const stored = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.stored());
const storedText = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.text());

/** Lines the text column of a page holds: page 1 (with its date and title) and the others. */
async function rowsOf(nb: OpenNotebook): Promise<[number, number]> {
  return (await nb.page.evaluate(() => [1, 2].map((n) => window.__folioNotebookView!.rows(n)))) as [number, number];
}

let measured: [number, number] | null = null;
/** `rowsOf` on a notebook of the default layout, measured once for the file. */
async function measuredRows(): Promise<[number, number]> {
  measured ??= await measurePageRows(browser);
  return measured;
}

/**
 * Page numbers of the spread shown whose text runs past its column, and
 * those on which a block has ended up past the bottom of its page's text.
 */
function overrunsShown(nb: OpenNotebook): Promise<number[]> {
  return nb.page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>('.spread .page[data-page-id]')).flatMap((page) => {
      const wrap = page.querySelector<HTMLElement>('.editor-wrap')!;
      const text = page.querySelector<HTMLElement>('.ProseMirror')!;
      const unit = parseFloat(getComputedStyle(page).getPropertyValue('--line-unit'));
      const zoom = wrap.getBoundingClientRect().width / wrap.offsetWidth;
      const blocks = Array.from(text.children).filter((b) => b.textContent !== '');
      const bottom = Math.max(...blocks.map((b) => b.getBoundingClientRect().bottom), -Infinity);
      const over = bottom > wrap.getBoundingClientRect().bottom + 0.25 * unit * zoom;
      return over ? [Number(page.querySelector('.page-number')!.textContent)] : [];
    }),
  );
}

/**
 * Turns through every spread of the notebook and gathers the pages whose
 * text runs past its column.
 */
async function overrunsEverywhere(nb: OpenNotebook): Promise<number[]> {
  const spreads = Math.ceil((await stored(nb)).length / 2);
  const found: number[] = [];
  for (let k = 0; k < spreads; k++) {
    if ((await view(nb, () => window.__folioNotebookView!.spread())) !== k) {
      await nb.page.evaluate((s) => window.__folioNotebookView!.turnToSpread(s), k);
    }
    await nb.spreadShown(k);
    // A page shown is judged once its own flow has had its frames.
    await expect.poll(() => overrunsShown(nb), SETTLE).toEqual([]);
    found.push(...(await overrunsShown(nb)));
  }
  return found;
}

/**
 * The print sheets of the whole notebook: their text in order, and the
 * sheets whose text is not all within its column.
 */
async function printSheets(nb: OpenNotebook) {
  await nb.page.locator('.bottom-bar').getByRole('button', { name: 'Print / PDF', exact: true }).click();
  const dialog = nb.page.getByRole('dialog', { name: 'Print & Export' });
  await dialog.waitFor();
  await dialog.getByText(/^Entire notebook/).click();
  await nb.page.waitForFunction(
    (n) => document.querySelectorAll('.print-root .print-sheet').length >= n,
    (await stored(nb)).length,
  );
  const sheets = await nb.page.evaluate(() =>
    Array.from(document.querySelectorAll<HTMLElement>('.print-root .print-sheet')).map((sheet) => {
      const wrap = sheet.querySelector<HTMLElement>('.editor-wrap')!;
      const unit = parseFloat(getComputedStyle(sheet.querySelector('.page')!).getPropertyValue('--line-unit'));
      const limit = wrap.getBoundingClientRect().bottom + 0.25 * unit;
      const range = document.createRange();
      const clipped: string[] = [];
      const walker = document.createTreeWalker(sheet.querySelector('.ProseMirror')!, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        range.selectNodeContents(node);
        if (range.getBoundingClientRect().bottom > limit) clipped.push(node.textContent ?? '');
      }
      const text = Array.from(sheet.querySelectorAll('.ProseMirror > *'), (b) => b.textContent).join(' ');
      return { text, clipped };
    }),
  );
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();
  return { text: fold(sheets.map((s) => s.text).join(' ')), clipped: sheets.flatMap((s) => s.clipped) };
}

/**
 * Words that make one line a little short of the text column at normal
 * margins: wider margins wrap every such line in two.
 */
async function fullLines(nb: OpenNotebook, count: number): Promise<string[]> {
  return nb.page.evaluate(async (n) => {
    // Outside the editor, which would take a node of its own out again, but
    // in the page's type.
    const text = document.querySelector<HTMLElement>('.spread .page .ProseMirror')!;
    // The paper's font, loaded before anything is measured in it.
    await document.fonts.load(`${getComputedStyle(text).fontSize} ${getComputedStyle(text).fontFamily}`);
    const box = document.createElement('div');
    box.className = 'ProseMirror';
    text.closest('.page')!.appendChild(box);
    const probe = document.createElement('span');
    box.appendChild(probe);
    const width = text.getBoundingClientRect().width * 0.95;
    const lines: string[] = [];
    for (let i = 0; i < n; i++) {
      const line: string[] = [];
      for (let w = 0; w < 200; w++) {
        probe.textContent = [...line, `l${i}w${w}`].join(' ');
        if (probe.getBoundingClientRect().width > width) break;
        line.push(`l${i}w${w}`);
      }
      lines.push(line.join(' '));
    }
    box.remove();
    return lines;
  }, count);
}

const linesOf = (html: string) => (html.match(/<p[^>]*>/g) ?? []).length;

describe('a change of the paper reflows the whole notebook', () => {
  // How page 1's line count compares with the one it started with.
  it.each([
    { name: 'Line spacing', label: 'Relaxed', page1: 'fewer' },
    { name: 'Line spacing', label: 'Compact', page1: 'more' },
    { name: 'Margins', label: 'Wide', page1: 'fewer' },
    { name: 'Margins', label: 'Narrow', page1: 'same' },
  ])('$name $label and back: every word stored, no page past its column, every word on the print sheets', async ({ name, label, page1 }) => {
    // Three full pages as typing leaves them: text after page 1 came by overflow.
    const probe = await openNotebook(browser, { pages: ['', ''] });
    const [firstRows, rows] = await rowsOf(probe);
    const lines = await fullLines(probe, firstRows + 2 * rows);
    await probe.context.close();
    const para = (l: string, ovf: boolean) => `<p${ovf ? ' data-ovf="1"' : ''}>${l}</p>`;
    const pages = [
      lines.slice(0, firstRows).map((l) => para(l, false)).join(''),
      lines.slice(firstRows, firstRows + rows).map((l) => para(l, true)).join(''),
      lines.slice(firstRows + rows).map((l) => para(l, true)).join(''),
      '',
    ];
    const nb = await openNotebook(browser, { pages });
    const expected = fold(lines.join(' '));
    await expect.poll(() => storedText(nb), SETTLE).toBe(expected);

    for (const [choice, lines1] of [[label, page1], ['Normal', 'same']]) {
      await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
      const menu = nb.page.getByRole('dialog', { name: 'Notebook' });
      await menu.getByLabel(name).selectOption({ label: choice });
      await menu.getByRole('button', { name: 'Close', exact: true }).click();
      const first = async () => linesOf((await stored(nb))[0]);
      if (lines1 === 'fewer') await expect.poll(first, SETTLE).toBeLessThan(firstRows);
      if (lines1 === 'more') await expect.poll(first, SETTLE).toBeGreaterThan(firstRows);
      if (lines1 === 'same') await expect.poll(first, SETTLE).toBe(firstRows);
      await expect.poll(() => storedText(nb), SETTLE).toBe(expected);
      expect(await overrunsEverywhere(nb)).toEqual([]);
      await expect.poll(() => storedText(nb), SETTLE).toBe(expected);
      const sheets = await printSheets(nb);
      expect(sheets.text).toBe(expected);
      expect(sheets.clipped).toEqual([]);
    }
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }, 240_000);

  it('print sheets show every word of a page left longer than its column', async () => {
    const [, rows] = await measuredRows();
    const long = Array.from({ length: 2 * rows + 5 }, (_, i) => `<p>x${i}</p>`).join('');
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>', long, '<p>four</p>'] });
    const sheets = await printSheets(nb);
    expect(sheets.text).toBe(fold(`one two ${words('x', 2 * rows + 5)} four`));
    expect(sheets.clipped).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('a longer title', () => {
  it('on a full page moves the lines it pushes past the column on to the next page', async () => {
    const [firstRows] = await measuredRows();
    const lines = Array.from({ length: firstRows }, (_, i) => `<p>t${i}</p>`).join('');
    const nb = await openNotebook(browser, { pages: [lines, '<p>two</p>'] });
    await nb.page.getByLabel('Entry title', { exact: true }).first().click();
    await nb.page.keyboard.type('A title long enough to take up three rows of the page, as a heading can', { delay: 10 });
    await expect.poll(async () => linesOf((await stored(nb))[0]), SETTLE).toBeLessThan(firstRows);
    await expect.poll(() => storedText(nb), SETTLE).toBe(`${words('t', firstRows)} two`);
    expect(await overrunsShown(nb)).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('typing on an early page', () => {
  beforeAll(async () => {
    await measuredRows();
  });

  // Each of the sentence's keys is typed on its own and laid out, and the
  // last words of page 1 and those of page 2 flow on through three pages
  // meanwhile: on a loaded two-core machine that takes most of a minute.
  it('keeps the caret and the sentence on page 1 while the text after it flows on', async () => {
    const [firstRows, rows] = await measuredRows();
    const line = (i: number) => `<p>line${i} text${i}</p>`;
    const span = (from: number, n: number) => Array.from({ length: n }, (_, i) => line(from + i)).join('');
    const seed: NotebookSeed = {
      pages: [span(0, firstRows), span(firstRows, rows), span(firstRows + rows, rows), ''],
    };
    const nb = await openNotebook(browser, seed);
    const middle = Math.floor(firstRows / 2);
    await nb.text(1).locator('p').nth(middle).click();
    await nb.page.keyboard.press('End');
    const sentence = ' the quick brown fox jumps over the lazy dog and keeps on running far past the end of the line';
    await nb.page.keyboard.type(sentence, { delay: 70 });
    const all = Array.from({ length: firstRows + 2 * rows }, (_, i) => `line${i} text${i}`);
    all[middle] += sentence;
    await expect.poll(() => storedText(nb), SETTLE).toBe(fold(all.join(' ')));
    expect(await view(nb, () => window.__folioNotebookView!.spread())).toBe(0);
    expect(await view(nb, () => window.__folioNotebookView!.focused())).toEqual([1]);
    expect(await nb.text(1).locator('p').nth(middle).textContent()).toBe(`line${middle} text${middle}${sentence}`);
    // The caret is still at the end of the sentence: the next key lands there.
    await nb.page.keyboard.type('!');
    expect(await nb.text(1).locator('p').nth(middle).textContent()).toBe(`line${middle} text${middle}${sentence}!`);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }, 120_000);
});

describe('a long paste', () => {
  it('of twenty pages into the left page of a new notebook flows to the end by itself', async () => {
    const nb = await openNotebook(browser, { pages: ['', ''] });
    const [firstRows, rows] = await rowsOf(nb);
    const count = 20 * rows;
    const pasted = Array.from({ length: count }, (_, i) => `<p>p${i}</p>`).join('');
    await nb.text(1).click();
    await pasteHtml(nb, pasted);
    // No key is pressed: the flow runs to the end by itself.
    const lines = async () =>
      (await stored(nb)).map((html) => (html.match(/<p[^>]*>p\d+<\/p>/g) ?? []).length);
    await expect
      .poll(async () => {
        const counts = await lines();
        return counts.reduce((a, b) => a + b, 0) === count && counts.every((n, i) => n <= (i === 0 ? firstRows : rows));
      }, SETTLE)
      .toBe(true);
    expect(await storedText(nb)).toBe(words('p', count));
    await expect.poll(() => overrunsShown(nb), SETTLE).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

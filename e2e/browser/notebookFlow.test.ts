import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { measurePageRows, openNotebook, pasteHtml, type NotebookSeed, type OpenNotebook } from '../support/notebookView';
import { filler, fold, words } from '../support/pagesHarness';

// Text flowing between the pages of the open notebook: straight into the
// next page on screen, or through the queue into a page off screen with a
// turn to it. After every scenario the flow's invariants hold over all pages,
// live and stored: their text in order is what was typed, no live page runs
// past its limit, continuation marks stand only on first blocks, and every
// record holds what its editor shows after a flush, also after turning away
// and back.

let browser: Browser;
/**
 * Lines of page 1 and of any other page, measured once on a notebook of the
 * same layout, outside the time of any one test.
 */
let measured: [number, number];
beforeAll(async () => {
  browser = await launchBrowser();
  measured = await measurePageRows(browser);
});
afterAll(() => browser?.close());

interface Flow extends OpenNotebook {
  /** Lines of a page other than the first (which shows its date and title). */
  rows: number;
  firstRows: number;
}

async function open(seed: (rows: number, firstRows: number) => NotebookSeed, options = {}): Promise<Flow> {
  const [firstRows, rows] = measured;
  const nb = await openNotebook(browser, seed(rows, firstRows), options);
  return { ...nb, rows, firstRows };
}

const allText = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.text());
const spread = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.spread());
const focused = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.focused());
const stored = (nb: OpenNotebook, n: number) =>
  nb.page.evaluate(async (i) => (await window.__folioNotebookView!.stored())[i - 1], n);
const pageCount = (nb: OpenNotebook) => nb.page.evaluate(async () => (await window.__folioNotebookView!.stored()).length);

async function invariants(nb: OpenNotebook, expected: string) {
  await expect.poll(() => allText(nb), { timeout: 10_000 }).toBe(fold(expected));
  await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.violations())).toEqual([]);
  await nb.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
  await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.savedMatches())).toBe(true);
}

/** The invariants now, and again after turning to `away` and back. */
async function settled(nb: OpenNotebook, expected: string, away?: number) {
  await invariants(nb, expected);
  const here = await spread(nb);
  if (away !== undefined && away !== here) {
    await nb.page.evaluate((k) => window.__folioNotebookView!.turnToSpread(k), away);
    await nb.spreadShown(away);
    await nb.page.evaluate((k) => window.__folioNotebookView!.turnToSpread(k), here);
    await nb.spreadShown(here);
    await invariants(nb, expected);
  }
  expect(nb.errors).toEqual([]);
  await nb.context.close();
}

/** The caret at the start or end of page n's text, once that page has the focus. */
async function caretAt(nb: OpenNotebook, n: number, where: 'start' | 'end' | number) {
  await nb.page.evaluate(([i, w]) => window.__folioNotebookView!.editorOf(i as number)!.commands.focus(w), [n, where] as const);
  await nb.page.waitForFunction((i) => window.__folioNotebookView!.editorOf(i)?.view.hasFocus(), n);
}
const caretAtEnd = (nb: OpenNotebook, n: number) => caretAt(nb, n, 'end');

describe('overflow onto the page on screen', () => {
  it('goes from the left page to the right one with the keys typed during the hold', async () => {
    const nb = await open((rows) => ({ pages: [filler(rows - 3), filler(rows - 4, 'r'), '<p>third</p>', ''] }));
    // Page 1 holds fewer lines (date and title); its last one is the caret's.
    await caretAtEnd(nb, 1);
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.type(' ' + words('w', 12), { delay: 5 });
    await expect.poll(() => focused(nb)).toEqual([2]);
    const expected = `${words('f', nb.rows - 3)} ${words('w', 12)} ${words('r', nb.rows - 4)} third`;
    await settled(nb, expected, 1);
  });
});

describe.each([false, true])('overflow through the queue, reduced motion %s', (reduceMotion) => {
  it('typing past page 4 of 4 makes pages 5 and 6, and keys typed during the turn land on page 5 in order', async () => {
    const nb = await open((rows) => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', filler(rows, 'x')], lastPage: 3 }), {
      reduceMotion,
    });
    await nb.spreadShown(1);
    await caretAtEnd(nb, 4);
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.type('abc', { delay: 60 });
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.type('def ghi', { delay: 60 });
    await nb.spreadShown(2);
    await expect.poll(() => pageCount(nb)).toBe(6);
    await expect.poll(() => nb.text(5).innerHTML()).toMatch(/^<p[^>]*>abc<\/p><p[^>]*>def ghi<\/p>(<p><br[^>]*><\/p>)?$/);
    expect(await focused(nb)).toEqual([5]);
    await settled(nb, `one two three ${words('x', nb.rows)} abc def ghi`, 1);
  });
});

describe('overflow through the queue', () => {
  it('from the middle of a full right page moves its last line to page 3, and the caret stays where it types', async () => {
    const nb = await open((rows) => ({ pages: ['<p>one</p>', filler(rows, 'm'), '<p>third</p>', ''] }));
    await caretAt(nb, 2, 3);
    // Long enough to take a second line.
    const inserted = ' ' + words('i', 30);
    await nb.page.keyboard.insertText(inserted);
    const last = `m${nb.rows - 1}`;
    await expect.poll(() => stored(nb, 3), { timeout: 10_000 }).toBe(`<p data-ovf="1">${last}</p><p>third</p>`);
    expect(await spread(nb)).toBe(0);
    expect(await focused(nb)).toEqual([2]);
    await nb.page.keyboard.insertText('!');
    const expected = `one m0${inserted}! ${words('m', nb.rows).replace(/^m0 /, '')} third`;
    await settled(nb, expected, 1);
  });

  it('a paste running over three pages flows on by itself, turns to the page of the caret, and loses nothing', async () => {
    const nb = await open((rows) => ({
      pages: ['<p>one</p>', filler(rows - 2, 'b'), filler(rows - 2, 'c'), filler(rows - 2, 'd'), '<p>five</p>', ''],
    }));
    await caretAtEnd(nb, 2);
    // Sized so that the last page it reaches holds the rest.
    const pasted = Array.from({ length: nb.rows + 4 }, (_, i) => `<p>p${i}</p>`).join('');
    await pasteHtml(nb, pasted, 'right');
    // Pages 3 and 4 take the pasted text as far as it fits, without a key;
    // the caret lands at its end on page 4.
    await nb.spreadShown(1);
    await expect.poll(() => focused(nb), { timeout: 10_000 }).toEqual([4]);
    await nb.page.keyboard.type('Z');
    expect(await spread(nb)).toBe(1);
    const typed = `one ${words('b', nb.rows - 2)}${words('p', nb.rows + 4)}Z ${words('c', nb.rows - 2)} ${words('d', nb.rows - 2)} five`;
    await settled(nb, typed, 2);
  });

  it('puts an item for a page on screen into its live editor, which goes on typing', async () => {
    const nb = await open(() => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''] }));
    const [one] = await nb.page.evaluate(() => window.__folioNotebookView!.pages().map((p) => p.id));
    // Page 1 has room: its pull shortly after opening would rightly take a
    // continuation that arrived before it back.
    await nb.page.waitForFunction(() => window.__folioNotebookView!.openPullsTried());
    await nb.text(2).click();
    await nb.page.keyboard.press('End');
    await nb.page.keyboard.type(' typing');
    await nb.page.evaluate((id) => window.__folioNotebookView!.queueOverflow(id, '<p data-ovf="1">moved</p>', 1), one);
    // A busy machine can take the queue past the default second of a poll.
    await expect.poll(() => nb.text(2).innerHTML(), { timeout: 10_000 }).toBe('<p data-ovf="1">moved</p><p>two typing</p>');
    await nb.page.keyboard.type(' on');
    await expect.poll(() => nb.text(2).textContent(), { timeout: 10_000 }).toBe('movedtwo typing on');
    expect(await spread(nb)).toBe(0);
    await settled(nb, 'one moved two typing on three', 1);
  });

  it('holds keys typed during a queued turn with the caret left behind, and gives them to the receiving page', async () => {
    const nb = await open(() => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''] }));
    const ids = await nb.page.evaluate(() => window.__folioNotebookView!.pages().map((p) => p.id));
    await caretAtEnd(nb, 2);
    // Unmarked, so that page 2 does not pull it back.
    await nb.page.evaluate((id) => window.__folioNotebookView!.queueOverflow(id, '<p>moved</p>', 1), ids[1]);
    await nb.page.waitForFunction(() => window.__folioNotebookView!.focusRequest());
    await nb.page.keyboard.type('abc', { delay: 120 });
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.type('de', { delay: 120 });
    await nb.spreadShown(1);
    await expect.poll(() => nb.text(3).innerHTML()).toBe('<p>movedabc</p><p>de</p><p>three</p>');
    await settled(nb, 'one two movedabc de three', 0);
  });

  it('writes what is queued when the notebook closes, without turning', async () => {
    const nb = await open(() => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''] }));
    const ids = await nb.page.evaluate(() => window.__folioNotebookView!.pages().map((p) => p.id));
    await nb.page.evaluate((id) => {
      const v = window.__folioNotebookView!;
      v.queueOverflow(id, '<p data-ovf="1">first</p>', 1);
      v.queueOverflow(id, '<p data-ovf="1">second</p>', 1);
    }, ids[1]);
    await nb.page.locator('.top-bar .link-btn').click();
    await nb.page.waitForFunction(() => !window.__folioNotebookView);
    // Page 2 has room, so its pull-back may take "first" back before the
    // notebook closes; either way each word is stored once and "second"
    // opens page 3.
    const stored = () =>
      nb.page.evaluate(
        (list) => Promise.all(list.map((id) => window.__folioStore!.db.pages.get(id).then((p: { contentHTML: string }) => p.contentHTML))),
        ids,
      );
    const words = async () => (await stored()).join('').replace(/<[^>]*>/g, ' ').split(/\s+/).filter(Boolean).sort();
    await expect.poll(words, { timeout: 10_000 }).toEqual(['first', 'one', 'second', 'three', 'two']);
    expect((await stored())[2]).toMatch(/^<p data-ovf="1">second<\/p>/);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('keeps an item whose write failed and writes it on the next try', async () => {
    const nb = await open(() => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''] }));
    const ids = await nb.page.evaluate(() => window.__folioNotebookView!.pages().map((p) => p.id));
    await nb.page.evaluate((third) => {
      let failures = 1;
      window.__folioStore!.db.pages.hook('updating', (changes: { contentHTML?: string }, id: string) => {
        if (id === third && changes.contentHTML?.includes('moved') && failures-- > 0) throw new Error('disk full');
      });
    }, ids[2]);
    await nb.page.evaluate((id) => window.__folioNotebookView!.queueOverflow(id, '<p data-ovf="1">moved</p>', 1), ids[1]);
    await expect.poll(() => stored(nb, 3), { timeout: 10_000 }).toBe('<p data-ovf="1">moved</p><p>three</p>');
    await nb.spreadShown(1);
    await settled(nb, 'one two moved three', 0);
  });

  it('Backspace at the start of page 3 turns back and joins it to page 2; at the start of page 1 it does nothing', async () => {
    const nb = await open(() => ({ pages: ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''], lastPage: 3 }));
    await nb.spreadShown(1);
    await caretAt(nb, 3, 'start');
    await nb.page.keyboard.press('Backspace');
    await nb.spreadShown(0);
    await expect.poll(() => nb.text(2).textContent()).toBe('twothree');
    await caretAt(nb, 1, 'start');
    await nb.page.keyboard.press('Backspace');
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.turning())).toBe(false);
    expect(await spread(nb)).toBe(0);
    expect(await nb.text(1).textContent()).toBe('one');
    await settled(nb, 'one two three', 1);
  });

  it('pulls back from a page off screen, and that page shows the shortened text when turned to', async () => {
    const nb = await open((rows) => ({
      pages: ['<p>one</p>', filler(rows - 1, 'b') + '<p>last</p>', '<p data-ovf="1">pulled</p><p>stays</p>', ''],
    }));
    await nb.page.evaluate(() => {
      const editor = window.__folioNotebookView!.editorOf(2)!;
      editor.commands.deleteRange({ from: 0, to: editor.state.doc.child(0).nodeSize + editor.state.doc.child(1).nodeSize });
    });
    await expect.poll(() => stored(nb, 3)).toBe('<p>stays</p>');
    const expected = `one ${words('b', nb.rows - 1).replace(/^b0 b1 /, '')} last pulled stays`;
    await invariants(nb, expected);
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(1));
    await nb.spreadShown(1);
    expect(await nb.text(3).innerHTML()).toBe('<p>stays</p>');
    await settled(nb, expected, 0);
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import {
  flowAtRest,
  measurePageRows,
  openNotebook,
  pasteHtml,
  selectAcrossSpread,
  type OpenNotebook,
} from '../support/notebookView';
import { filler, words } from '../support/pagesHarness';

// Undo and redo across the pages of the open notebook, by keys and by the
// Edit menu's request, through the undo journal.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);
const storedText = (nb: OpenNotebook, n: number) =>
  nb.page.evaluate(async (i) => (await window.__folioNotebookView!.stored())[i - 1], n);
const spread = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.spread());

let measured: [number, number] | null = null;
/** The lines of page 1 and of any other page, measured once for the file. */
async function pageRows(): Promise<[number, number]> {
  measured ??= await measurePageRows(browser);
  return measured;
}

/**
 * Types at the end of page n's text, as one input so that a slow machine
 * cannot split it into two undo steps; a pause after it closes the step.
 */
async function typeAtEnd(nb: OpenNotebook, n: number, text: string) {
  await nb.text(n).click();
  await nb.page.keyboard.press('Control+End');
  await nb.page.keyboard.insertText(text);
  await nb.page.waitForTimeout(600);
}

async function leaveFocus(nb: OpenNotebook) {
  await nb.page.locator('.page-info').click();
}

describe('undo across pages by keys', () => {
  it('turns to the page of the newest step first, and two presses undo two pages in order', async () => {
    const nb = await openNotebook(browser, { pages: blank(10) });
    await typeAtEnd(nb, 1, ' one');
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(4));
    await nb.spreadShown(4);
    await typeAtEnd(nb, 9, ' nine');
    await leaveFocus(nb);
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(0));
    await nb.spreadShown(0);
    await nb.page.keyboard.press('Control+z');
    await nb.spreadShown(4);
    await expect.poll(() => storedText(nb, 9)).toBe('<p>page 9</p>');
    await nb.page.waitForTimeout(200);
    await nb.page.keyboard.press('Control+z');
    await nb.spreadShown(0);
    await expect.poll(() => storedText(nb, 1)).toBe('<p>page 1</p>');
    await nb.page.keyboard.press('Control+Shift+z');
    await expect.poll(() => storedText(nb, 1)).toBe('<p>page 1 one</p>');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('counts a key and an Edit-menu request within 120 ms once; leaves the request alone in a field outside the pages', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await typeAtEnd(nb, 1, ' a');
    await typeAtEnd(nb, 1, ' b');
    await typeAtEnd(nb, 1, ' c');
    const menuUndo = () =>
      nb.page.evaluate(() => window.dispatchEvent(new CustomEvent('qh-undo-redo', { detail: 'undo', cancelable: true })));
    // The key and the menu's request of one keystroke, at one moment of the
    // page's clock: sent one after the other from here, a busy machine may
    // deliver them further apart than the window.
    const keyAndMenu = await nb.page.evaluate(() => {
      const now = Date.now;
      const at = now();
      Date.now = () => at;
      try {
        const key = new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', ctrlKey: true, bubbles: true, cancelable: true });
        const keyLeft = document.activeElement!.dispatchEvent(key);
        const menuLeft = window.dispatchEvent(new CustomEvent('qh-undo-redo', { detail: 'undo', cancelable: true }));
        return { keyLeft, menuLeft };
      } finally {
        Date.now = now;
      }
    });
    expect(keyAndMenu).toEqual({ keyLeft: false, menuLeft: false });
    await expect.poll(() => nb.text(1).textContent()).toBe('page 1 a b');
    await nb.page.waitForTimeout(200);
    expect(await menuUndo()).toBe(false);
    await expect.poll(() => nb.text(1).textContent()).toBe('page 1 a');
    // A field of its own outside the pages keeps the engine's undo.
    await nb.page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'outside';
      document.querySelector('.top-bar')!.append(field);
      field.focus();
    });
    expect(await menuUndo()).toBe(true);
    expect(await nb.text(1).textContent()).toBe('page 1 a');
    await nb.context.close();
  });

  it('leaves nothing to undo after the notebook is closed and opened again', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await typeAtEnd(nb, 2, ' kept');
    await nb.reopen();
    await nb.spreadShown(0);
    await leaveFocus(nb);
    await nb.page.keyboard.press('Control+z');
    await nb.page.waitForFunction(() => !window.__folioStore!.journal.stepUnderWay());
    expect(await nb.text(2).textContent()).toBe('page 2 kept');
    expect(await nb.page.evaluate(() => window.__folioStore!.journal.canUndoRedo('undo'))).toBe(false);
    await nb.context.close();
  });
});

describe('selecting both pages', () => {
  it('Mod+A selects both pages; a letter replaces both in one undo step; Escape clears', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>left words</p>', '<p>right words</p>'] });
    await nb.text(1).click();
    await nb.page.keyboard.press('Control+a');
    expect(await nb.page.locator('.spread-sel').count()).toBeGreaterThan(0);
    await nb.page.keyboard.press('Escape');
    expect(await nb.page.locator('.spread-sel').count()).toBe(0);
    await nb.text(1).click();
    await nb.page.keyboard.press('Control+a');
    await nb.page.keyboard.press('x');
    await expect.poll(async () => [await nb.text(1).textContent(), await nb.text(2).textContent()]).toEqual(['x', '']);
    await nb.page.waitForTimeout(600);
    await nb.page.keyboard.press('Control+z');
    await expect
      .poll(async () => [await nb.text(1).textContent(), await nb.text(2).textContent()])
      .toEqual(['left words', 'right words']);
    expect(await spread(nb)).toBe(0);
    await nb.context.close();
  });

  it('a drag from the left page onto the right selects across both, and copy takes both parts', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>alpha beta gamma</p>', '<p>delta epsilon</p>'] });
    await selectAcrossSpread(nb);
    const copied = await nb.page.evaluate(() => {
      const data = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent('copy', { clipboardData: data, bubbles: true, cancelable: true }));
      return { text: data.getData('text/plain'), html: data.getData('text/html') };
    });
    expect(copied.text).toMatch(/ta gamma\ndel/);
    expect(copied.html).toContain('gamma');
    await nb.context.close();
  });
});

describe('undo after overflow', () => {
  beforeAll(async () => {
    await pageRows();
  });

  const undoAll = async (nb: OpenNotebook) => {
    for (let i = 0; i < 10 && (await nb.page.evaluate(() => window.__folioStore!.journal.canUndoRedo('undo'))); i++) {
      await nb.page.keyboard.press('Control+z');
      await nb.page.waitForTimeout(300);
    }
  };
  // Twenty words typed key by key over a full page's end and undone step by
  // step: on a loaded two-core machine that takes most of a minute.
  it.each([
    ['onto the page on screen', 1, 2],
    ['through the queue', 2, 3],
  ])('%s gives back the text as it was, nothing lost or twice', async (_name, from, to) => {
    const rows = (await pageRows())[from - 1];
    const pages = ['<p>one</p>', '<p>two</p>', '<p>three</p>', ''];
    pages[from - 1] = filler(rows);
    const nb = await openNotebook(browser, { pages });
    const original = await nb.page.evaluate(() => window.__folioNotebookView!.text());
    await nb.page.evaluate((i) => window.__folioNotebookView!.editorOf(i)!.commands.focus('end'), from);
    await nb.page.waitForFunction((i) => window.__folioNotebookView!.editorOf(i)?.view.hasFocus(), from);
    await nb.page.keyboard.type(' ' + words('w', 20));
    await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.focused())).toEqual([to]);
    await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.text())).toBe(original.replace(`f${rows - 1}`, `f${rows - 1} ${words('w', 20)}`));
    await nb.page.waitForTimeout(600);
    await undoAll(nb);
    await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.text())).toBe(original);
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.violations())).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }, 120_000);
});

describe('a page opened with steps to redo', () => {
  it('keeps them through the pull-back that follows its opening', async () => {
    const [rows] = await pageRows();
    // Page 1 has two lines of room, and page 2 begins with text moved there
    // earlier, which page 1 pulls back shortly after it opens.
    const moved = '<p data-ovf="1">moved one</p><p data-ovf="1">moved two</p><p>b0</p>';
    const nb = await openNotebook(browser, { pages: [filler(rows - 2), moved, '<p>page 3</p>', ''] });
    const text = () => nb.page.evaluate(() => window.__folioNotebookView!.text());
    const journal = (call: 'undoLatest' | 'redoLatest') => nb.page.evaluate((c) => window.__folioStore!.journal[c](), call);
    await expect.poll(() => nb.text(1).textContent()).toContain('moved two');
    await typeAtEnd(nb, 1, ' w1');
    const tip = await text();
    expect(tip).toContain('moved two w1');
    expect(await journal('undoLatest')).toBe(true);
    expect(await journal('undoLatest')).toBe(true);
    await expect.poll(() => nb.text(2).textContent()).toContain('moved two');
    // A turn away and back opens page 1 again, with room and its steps to redo.
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(1));
    await nb.spreadShown(1);
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(0));
    await nb.spreadShown(0);
    // Past the moment of the pull after opening.
    await nb.page.waitForFunction(() => window.__folioNotebookView!.openPullsTried());
    while (await nb.page.evaluate(() => window.__folioStore!.journal.canUndoRedo('redo'))) {
      expect(await journal('redoLatest')).toBe(true);
    }
    await expect.poll(text).toBe(tip);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('leaves a step to redo on a later page alone when its pull would go on to that page', async () => {
    const [firstRows, rows] = await pageRows();
    // Page 1 has two lines of room; pages 2 and 3 are full and each begins
    // with two lines moved there earlier. A pull on page 1 would shorten
    // page 2, which would then pull from page 3, off screen.
    const moved = (tag: string) => `<p data-ovf="1">${tag} one</p><p data-ovf="1">${tag} two</p>`;
    const nb = await openNotebook(browser, {
      pages: [filler(firstRows - 2), moved('m') + filler(rows - 2, 'g'), moved('n') + filler(rows - 4, 'h'), '<p>four</p>'],
      lastPage: 3,
    });
    const text = () => nb.page.evaluate(() => window.__folioNotebookView!.text());
    await nb.spreadShown(1);
    const start = await text();
    await typeAtEnd(nb, 3, ' w1');
    const tip = await text();
    expect(tip).toBe(start.replace(`h${rows - 5}`, `h${rows - 5} w1`));
    await leaveFocus(nb);
    await nb.page.keyboard.press('Control+z');
    await expect.poll(text).toBe(start);
    // Pages 1 and 2 open with room on page 1 and no step of their own to redo.
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(0));
    await nb.spreadShown(0);
    await nb.page.waitForFunction(() => window.__folioNotebookView!.openPullsTried());
    await flowAtRest(nb);
    // The redo turns to page 3 first and waits for its editor.
    await nb.page.keyboard.press('Control+Shift+z');
    await expect.poll(text, { timeout: 10_000 }).toBe(tip);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('redo of text that flowed onto a page off screen', () => {
  const allText = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.text());

  /**
   * Presses a step's keys until the journal has no step of that kind left,
   * waiting for the flow to rest after each (which also keeps presses
   * farther apart than the view's repeat guard).
   */
  async function stepAll(nb: OpenNotebook, step: 'undo' | 'redo', most: number) {
    for (let n = 0; n < most && (await nb.page.evaluate((s) => window.__folioStore!.journal.canUndoRedo(s), step)); n++) {
      await nb.page.keyboard.press(step === 'undo' ? 'Control+z' : 'Control+Shift+z');
      await flowAtRest(nb, false);
    }
  }

  /**
   * Redo until nothing is left brings back what the undos took, live and
   * in the stored pages.
   */
  async function undoThenRedo(nb: OpenNotebook, undos: number, before: string) {
    await flowAtRest(nb);
    const tip = await allText(nb);
    expect(tip).not.toBe(before);
    await stepAll(nb, 'undo', undos);
    await stepAll(nb, 'redo', 10);
    expect(await allText(nb)).toBe(tip);
    expect(await nb.page.evaluate(() => window.__folioStore!.journal.canUndoRedo('redo'))).toBe(false);
    await nb.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
    await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.savedMatches()), { timeout: 10_000 }).toBe(true);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }

  it('brings back a paste at the start of a new notebook that ran over several pages', async () => {
    const nb = await openNotebook(browser, { pages: ['', ''] });
    const before = await allText(nb);
    await nb.text(1).click();
    await nb.page.keyboard.press('Control+Home');
    const pasted = Array.from({ length: 50 }, (_, i) => `<p>line ${i}</p>`).join('');
    await pasteHtml(nb, pasted);
    await expect.poll(() => nb.page.evaluate(async () => (await window.__folioNotebookView!.stored()).length)).toBeGreaterThan(2);
    await undoThenRedo(nb, 1, before);
  });

  it('brings back words typed at the end of a full right page, one of which flowed to page 3', async () => {
    const [, rows] = await pageRows();
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', filler(rows)] });
    const before = await allText(nb);
    await nb.text(2).click();
    await nb.page.keyboard.press('Control+End');
    // Six words: enough that the last one no longer fits the last row.
    await nb.page.keyboard.type(' ' + words('typedword', 6));
    await nb.spreadShown(1);
    await undoThenRedo(nb, 2, before);
  });
});

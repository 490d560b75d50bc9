import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { flowAtRest, openNotebook, type OpenNotebook } from '../support/notebookView';
import { filler, words } from '../support/pagesHarness';

// A paragraph that a page break cuts in two reads, from the stored pages,
// exactly as it was typed: through the cut, a push onto the next page, a
// pull back, and typing at the seam. Real keys on the real notebook view.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

/** Rows of page 1 (which shows its date and title) and of the other pages. */
async function measureRows(): Promise<[number, number]> {
  const probe = await openNotebook(browser, { pages: ['', ''] });
  const rows = (await probe.page.evaluate(() => [1, 2].map((n) => window.__folioNotebookView!.rows(n)))) as [number, number];
  await probe.context.close();
  return rows;
}

/**
 * The stored pages' paragraphs in order, one a line, with a continuation
 * joined to the paragraph it continues (nothing between the parts of a word
 * cut by the break, one space where the first part lost the one it ended
 * in); empty lines left out. White space is kept as stored.
 */
async function storedReading(nb: OpenNotebook): Promise<string> {
  await nb.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
  return nb.page.evaluate(async () => {
    const lines: string[] = [];
    for (const html of await window.__folioNotebookView!.stored()) {
      const box = document.createElement('div');
      box.innerHTML = html;
      Array.from(box.children).forEach((block, n) => {
        const text = block.textContent ?? '';
        const cont = n === 0 && block.tagName === 'P' ? block.getAttribute('data-cont') : null;
        const last = lines.length > 0 ? lines[lines.length - 1] : '';
        if (cont && lines.length > 0) {
          const space = cont !== 'in-word' && last !== '' && text !== '' && !/\s$/.test(last);
          lines[lines.length - 1] = last + (space ? ' ' : '') + text;
        } else if (text !== '') lines.push(text);
      });
    }
    return lines.join('\n');
  });
}

async function caretAt(nb: OpenNotebook, n: number, where: 'start' | 'end') {
  await nb.page.evaluate(([i, w]) => window.__folioNotebookView!.editorOf(i as number)!.commands.focus(w), [n, where] as const);
  await nb.page.waitForFunction((i) => window.__folioNotebookView!.editorOf(i)?.view.hasFocus(), n);
}

const storedPage = (nb: OpenNotebook, n: number) =>
  nb.page.evaluate(async (i) => (await window.__folioNotebookView!.stored())[i - 1], n);

/**
 * Waits until the stored pages read `expected` and stay so over the flow's
 * next frames (a pull-back follows a change on the next frame).
 */
async function readsAs(nb: OpenNotebook, expected: string) {
  await expect.poll(() => storedReading(nb), { timeout: 10_000 }).toBe(expected);
  await nb.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  expect(await storedReading(nb)).toBe(expected);
}

describe('a paragraph cut by a page break', () => {
  let firstRows = 0;
  let rows = 0;
  beforeAll(async () => {
    [firstRows, rows] = await measureRows();
  });

  it.each([
    ['a latin word longer than a line', 'start ' + 'abcdefghij'.repeat(10)],
    ['CJK text', '这是一个很长的中文段落用于测试分页'.repeat(8)],
  ])('cut inside %s is joined again with nothing between, pushed on and pulled back', async (_name, typed) => {
    const nb = await openNotebook(browser, { pages: [filler(firstRows - 2), '<p>right</p>', '', ''] });
    const head = words('f', firstRows - 2).replace(/ /g, '\n');
    await caretAt(nb, 1, 'end');
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.type(typed + 'Z');
    await expect.poll(() => storedPage(nb, 2), { timeout: 10_000 }).toMatch(/^<p data-cont="in-word" data-ovf="1">/);
    const expected = `${head}\n${typed}Z\nright`;
    await readsAs(nb, expected);

    // Two new lines at the top of page 1 push more of the paragraph on.
    await caretAt(nb, 1, 'start');
    await nb.page.keyboard.press('Enter');
    await nb.page.keyboard.press('Enter');
    await readsAs(nb, expected);
    // And taking them away pulls it back.
    await nb.page.keyboard.press('Backspace');
    await nb.page.keyboard.press('Backspace');
    await readsAs(nb, expected);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('typed on fast at the end of the left page keeps the typed word whole and apart from the next', async () => {
    const nb = await openNotebook(browser, { pages: [filler(firstRows - 2), '<p>right</p>', '', ''] });
    await caretAt(nb, 1, 'end');
    await nb.page.keyboard.press('Enter');
    // One paragraph running from the left page onto the right one.
    await nb.page.keyboard.insertText(words('w', Math.max(30, rows * 2)));
    await expect.poll(() => storedPage(nb, 2), { timeout: 10_000 }).toMatch(/^<p data-cont="1" data-ovf="1">w\d+ /);
    const before = await storedReading(nb);
    const left = (await nb.page.evaluate(() => window.__folioNotebookView!.editorOf(1)!.state.doc.lastChild!.textContent)) as string;
    expect(left).toMatch(/ $/);

    await caretAt(nb, 1, 'end');
    // About 25 keys a second.
    await nb.page.keyboard.type('Xylophonequartz', { delay: 40 });
    const at = before.indexOf(left) + left.length;
    await readsAs(nb, `${before.slice(0, at)}Xylophonequartz ${before.slice(at)}`);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('typed on at the end of the right page goes on right after the moved text on the page off screen', async () => {
    const nb = await openNotebook(browser, { pages: [filler(firstRows), filler(rows - 2, 'g'), '<p>third</p>', ''] });
    await caretAt(nb, 2, 'end');
    await nb.page.keyboard.press('Enter');
    // One paragraph running from the right page onto page 3, off screen.
    await nb.page.keyboard.insertText(words('w', Math.max(30, rows * 2)));
    await expect.poll(() => storedPage(nb, 3), { timeout: 10_000 }).toMatch(/^<p data-cont="1" data-ovf="1">w\d+ /);
    await nb.spreadShown(1);
    await flowAtRest(nb);
    await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(0));
    await nb.spreadShown(0);
    await flowAtRest(nb);
    const before = await storedReading(nb);
    const left = (await nb.page.evaluate(() => window.__folioNotebookView!.editorOf(2)!.state.doc.lastChild!.textContent)) as string;

    await caretAt(nb, 2, 'end');
    // The word runs past the right page: the book turns to page 3 while it is typed.
    await nb.page.keyboard.type('Xylophonequartz', { delay: 40 });
    const at = before.indexOf(left) + left.length;
    const seam = left.endsWith(' ') ? '' : ' ';
    await readsAs(nb, `${before.slice(0, at)}${seam}Xylophonequartz ${before.slice(at)}`);
    // The caret stays right after the typed word, on page 3.
    const caret = await nb.page.evaluate(() => {
      const editor = window.__folioNotebookView!.editorOf(3)!;
      const { from } = editor.state.selection;
      return { focused: editor.view.hasFocus(), before: editor.state.doc.textBetween(Math.max(0, from - 15), from) };
    });
    expect(caret).toEqual({ focused: true, before: 'Xylophonequartz' });
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

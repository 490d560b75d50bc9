import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { waitFor } from '../support/host';
import { hostForFile, loadPagesHarness } from '../support/hostPagesHarness';

// The main text-flow scenarios again on the host's own engine, on the page
// editors of the two-page harness of its test build with the real store.
// After each, the text of all pages is what was typed, no page runs past its
// limit and each record holds what its editor shows.

const hostPage = hostForFile();
let page: Page;
beforeAll(() => {
  page = hostPage();
});

let rows = 0;
const filler = (rows: number, tag: string) => Array.from({ length: rows }, (_, i) => `<p>${tag}${i}</p>`).join('');
const listed = (rows: number, tag: string) => Array.from({ length: rows }, (_, i) => `${tag}${i}`).join(' ');

/**
 * Opens the harness afresh on the pages' text; `pages` gets the number of
 * rows a page holds.
 */
async function load(pages: (rows: number) => string[]) {
  rows = await loadPagesHarness(page, pages);
}

async function caret(index: number, pos: number) {
  await page.evaluate((i, p) => window.pagesHarness!.caret(i, p), index, pos);
  await waitFor(() => page.evaluate((i) => window.pagesHarness!.focused() === i, index), `the caret on page ${index + 1}`);
}

/** Waits for the flow to settle on the expected text with no broken rule. */
async function settled(expected: string) {
  const fold = expected.replace(/\s+/g, ' ').trim();
  await waitFor(
    () =>
      page.evaluate(
        async (text) => {
          const f = window.pagesHarness!;
          return (await f.text()) === text && (await f.violations()).length === 0 && (await f.savedMatches());
        },
        fold,
      ),
    `the text "${fold.slice(0, 60)}…"`,
    10_000,
  );
}

const html = (index: number) => page.evaluate((i) => window.pagesHarness!.editorAt(i).getHTML(), index);

describe('text flow in the host', () => {
  it('moves typed overflow to the next page, the caret and the keys typed meanwhile with it', async () => {
    await load((n) => [filler(n - 1, 'f') + '<p>last</p>', '<p>right</p>', '<p></p>']);
    await caret(0, -1);
    const typed = ' ' + listed(40, 't');
    await page.keyboard.sendCharacter(typed);
    await waitFor(() => page.evaluate(() => window.pagesHarness!.focused() === 1), 'the caret on the next page');
    await page.keyboard.type(' more');
    expect(await html(1)).toMatch(/^<p data-cont="1" data-ovf="1">t/);
    await settled(`${listed(rows - 1, 'f')} last${typed} more right`);
  });

  it('pulls marked words back to a page with room, and joins with Backspace at the next page start', async () => {
    await load(() => [filler(3, 'f'), '<p data-cont="1" data-ovf="1">moved words</p><p>typed</p>', '<p></p>']);
    // The split paragraph reads the same before and after the pull.
    await waitFor(async () => (await html(1)) === '<p>typed</p>', 'the pull-back');
    await settled('f0 f1 f2 moved words typed');
    expect(await html(1)).toBe('<p>typed</p>');
    await caret(1, 1);
    await page.keyboard.press('Backspace');
    await waitFor(() => page.evaluate(() => window.pagesHarness!.focused() === 0), 'the caret on the page before');
    await settled('f0 f1 f2 moved words typed');
  });

  it('undoes and redoes after an overflow without losing or doubling text', async () => {
    await load((n) => [filler(n, 'a'), '<p>right</p>', '<p></p>']);
    await caret(0, 1);
    await page.keyboard.type('new');
    await page.keyboard.press('Enter');
    const original = `${listed(rows, 'a')} right`;
    await waitFor(async () => (await html(1)).startsWith('<p data-ovf="1">a'), 'the overflow');
    await settled(`new ${original}`);
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await settled(original);
    await page.keyboard.down('Shift');
    await page.keyboard.press('z');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    await settled(`new ${original}`);
  });
});

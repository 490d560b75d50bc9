import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { APP_ORIGIN, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';

// The main text-flow scenarios again on the host's own engine, on the flow
// harness of its test build. After each, the text of all pages is what was
// typed and no page runs past its limit.

let display: Display;
let home: string;
let host: HostSession;
let page: Page;
beforeAll(async () => {
  display = await startDisplay();
  home = makeHome();
  host = await launchHost({ home, display });
  page = host.page!;
}, 60_000);
afterAll(async () => {
  expect(await host?.close()).toBe(0);
  removeHome(home);
  display?.stop();
});

const ROWS = 21;
const filler = (rows: number, tag: string) => Array.from({ length: rows }, (_, i) => `<p>${tag}${i}</p>`).join('');
const listed = (rows: number, tag: string) => Array.from({ length: rows }, (_, i) => `${tag}${i}`).join(' ');

async function load(pages: string[]) {
  await page.goto(`${APP_ORIGIN}/?flow-harness`);
  await waitFor(() => page.evaluate(() => window.flowHarness?.store.editors.size === 2), 'the flow harness');
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate((htmls) => window.flowHarness!.load(htmls), pages);
  await waitFor(() => page.evaluate(() => window.flowHarness!.editorAt(0)?.getHTML() !== '<p></p>'), 'the pages');
}

async function caret(index: number, pos: number) {
  await page.evaluate((i, p) => window.flowHarness!.caret(i, p), index, pos);
  await waitFor(() => page.evaluate((i) => window.flowHarness!.focused() === i, index), `the caret on page ${index + 1}`);
}

/// Waits for the flow to settle on the expected text with no broken rule.
async function settled(expected: string) {
  const fold = expected.replace(/\s+/g, ' ').trim();
  await waitFor(
    () => page.evaluate((text) => window.flowHarness!.text() === text && window.flowHarness!.violations().length === 0, fold),
    `the text "${fold.slice(0, 60)}…"`,
    10_000,
  );
}

const html = (index: number) => page.evaluate((i) => window.flowHarness!.editorAt(i).getHTML(), index);

describe('text flow in the host', () => {
  it('moves typed overflow to the next page, the caret and the keys typed meanwhile with it', async () => {
    await load([filler(ROWS - 1, 'f') + '<p>last</p>', '<p>right</p>', '<p></p>']);
    await caret(0, -1);
    const typed = ' ' + listed(40, 't');
    await page.keyboard.sendCharacter(typed);
    await waitFor(() => page.evaluate(() => window.flowHarness!.focused() === 1), 'the caret on the next page');
    await page.keyboard.type(' more');
    expect(await html(1)).toMatch(/^<p data-cont="1" data-ovf="1">t/);
    await settled(`${listed(ROWS - 1, 'f')} last${typed} more right`);
  });

  it('pulls marked words back to a page with room, and joins with Backspace at the next page start', async () => {
    await load([filler(3, 'f'), '<p data-cont="1" data-ovf="1">moved words</p><p>typed</p>', '<p></p>']);
    await settled('f0 f1 f2 moved words typed');
    expect(await html(1)).toBe('<p>typed</p>');
    await caret(1, 1);
    await page.keyboard.press('Backspace');
    await waitFor(() => page.evaluate(() => window.flowHarness!.focused() === 0), 'the caret on the page before');
    await settled('f0 f1 f2 moved words typed');
  });

  it('undoes and redoes after an overflow without losing or doubling text', async () => {
    await load([filler(ROWS, 'a'), '<p>right</p>', '<p></p>']);
    await caret(0, 1);
    await page.keyboard.type('new');
    await page.keyboard.press('Enter');
    const original = `${listed(ROWS, 'a')} right`;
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

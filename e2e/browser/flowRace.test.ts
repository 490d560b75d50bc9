import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';
import { filler, fold, words } from '../support/pagesHarness';

// Races of a pull-back from a page not on screen with another write to that
// page, on the flow harness whose store can hold a write back and slip
// another one in before it. After every scenario the flow's invariants hold
// as for the page editors' flow.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const RULED_HEIGHT = 674;
const rowsFor = (spacing: number) => Math.floor(RULED_HEIGHT / (32 * spacing));

interface Harness {
  page: Page;
  errors: string[];
  rows: number;
}

async function open(spacing = 1, zoom = 1): Promise<Harness> {
  const page = await browser.newPage();
  const errors = collectErrors(page);
  await page.goto(appUrl('/?flow-harness'));
  await page.waitForFunction(() => window.flowHarness?.store.editors.size === 2);
  await page.evaluate(([s, z]) => {
    window.flowHarness!.setLineSpacing(s);
    window.flowHarness!.setZoom(z);
  }, [spacing, zoom]);
  await page.evaluate(() => document.fonts.ready);
  return { page, errors, rows: rowsFor(spacing) };
}

async function load(h: Harness, pages: string[]) {
  await h.page.evaluate((htmls) => window.flowHarness!.load(htmls), pages);
  await h.page.waitForFunction((first) => window.flowHarness?.store.editors.size === 2 && window.flowHarness.editorAt(0).getHTML() !== first, '');
}

const state = (h: Harness) =>
  h.page.evaluate(() => {
    const f = window.flowHarness!;
    return {
      html: [f.editorAt(0).getHTML(), f.editorAt(1).getHTML(), f.store.pages[2].contentHTML],
      focused: f.focused(),
    };
  });

/**
 * Waits until the flow has settled: no page runs past its limit and the
 * text is the expected one; then checks the other invariants.
 */
async function settled(h: Harness, expected: string) {
  const text = () => h.page.evaluate(() => window.flowHarness!.text());
  await expect.poll(text, { timeout: 10_000 }).toBe(fold(expected));
  await expect.poll(() => h.page.evaluate(() => window.flowHarness!.violations())).toEqual([]);
  await expect.poll(() => h.page.evaluate(() => window.flowHarness!.savedMatches())).toBe(true);
  expect(h.errors).toEqual([]);
}

describe('a pull-back from a page not on screen', () => {
  it('loses no concurrent write to the page off screen', async () => {
    const h = await open();
    // The page pulls from the page after it once it is created.
    await h.page.evaluate(() => {
      const f = window.flowHarness!;
      f.store.beforeConditionalWrite = () => f.store.write('page-3', f.store.pages[2].contentHTML + '<p>concurrent</p>');
    });
    await load(h, ['<p>left</p>', '<p>right words</p>', '<p data-cont="1" data-ovf="1">pulled words</p><p>third typed</p>']);
    // A write that loses the race leaves the words where they were; the
    // pull that follows takes them from the fresh record.
    await settled(h, `left right words pulled words third typed concurrent`);
    const writes = await h.page.evaluate(() => window.flowHarness!.store.writes.filter((w) => w.pageId === 'page-3').length);
    expect(writes).toBe(2);
    await h.page.close();
  });

  it('moves no pulled text on while the write that pulled it may still fail', async () => {
    const h = await open();
    await h.page.evaluate(() => {
      const f = window.flowHarness!;
      // The write is held until the page has overflowed, then loses a race.
      f.store.beforeConditionalWrite = () =>
        new Promise<void>((release) => {
          (window as unknown as { release: () => void }).release = () => {
            f.store.write('page-3', f.store.pages[2].contentHTML + '<p>concurrent</p>');
            release();
          };
        });
    });
    await load(h, ['<p>left</p>', '<p>right words</p>', '<p data-cont="1" data-ovf="1">pulled words</p><p>third typed</p>']);
    await expect.poll(async () => (await state(h)).html[1]).toBe('<p>right words pulled words</p>');
    await h.page.evaluate((lines) => window.flowHarness!.editorAt(1).commands.insertContentAt(0, lines), filler(h.rows));
    await h.page.waitForFunction(() => 'release' in window);
    await h.page.evaluate(() => (window as unknown as { release: () => void }).release());
    await settled(h, `left ${words('f', h.rows)} right words pulled words third typed concurrent`);
    await h.page.close();
  });
});

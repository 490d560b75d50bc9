import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openPagesHarness } from '../support/pagesHarness';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

interface Harness {
  context: BrowserContext;
  page: Page;
  errors: string[];
  ids: string[];
  text: (index: number) => ReturnType<Page['locator']>;
  title: (index: number) => ReturnType<Page['locator']>;
  html: (index: number) => Promise<string>;
  stored: (index: number) => Promise<{ contentHTML: string; title: string }>;
  /**
   * Types at the end of a page's text and closes its history group, so that
   * each call is one step.
   */
  type: (index: number, text: string) => Promise<void>;
  undo: () => Promise<boolean>;
  redo: () => Promise<boolean>;
}

async function openHarness(clock = false): Promise<Harness> {
  const opened = await openPagesHarness(browser, { clock });
  const { page, ids, pageEl, text } = opened;
  // Only the first page shows its title row by default.
  await page.evaluate((id) => window.pagesHarness!.update(id, { showTitle: true }), ids[1]);
  await pageEl(1).getByLabel('Entry title').waitFor();
  return {
    ...opened,
    title: (index) => pageEl(index).getByLabel('Entry title'),
    html: (index) => page.evaluate((i) => window.pagesHarness!.journal.html(i), index),
    stored: (index) =>
      page.evaluate(async (id) => {
        const p = (await window.pagesHarness!.read(id))!;
        return { contentHTML: p.contentHTML, title: p.title };
      }, ids[index]),
    type: async (index, value) => {
      await text(index).click();
      await page.keyboard.press('End');
      // One input: keys typed slowly on a busy machine would make two steps.
      await page.keyboard.insertText(value);
      await page.evaluate((i) => window.pagesHarness!.journal.closeHistory(i), index);
    },
    undo: () => page.evaluate(() => window.pagesHarness!.journal.undo()),
    redo: () => page.evaluate(() => window.pagesHarness!.journal.redo()),
  };
}

describe('undo across the two pages', () => {
  it('reverts text and title steps newest first over both pages and redoes them in order', async () => {
    const h = await openHarness();
    await h.type(0, 'one');
    await h.title(1).fill('Right title');
    await h.type(0, ' two');

    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one</p>');
    expect(await h.undo()).toBe(true);
    await expect.poll(() => h.title(1).inputValue()).toBe('');
    expect((await h.stored(1)).title).toBe('');
    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p></p>');
    expect(await h.undo()).toBe(false);

    expect(await h.redo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one</p>');
    expect(await h.title(1).inputValue()).toBe('');
    expect(await h.redo()).toBe(true);
    await expect.poll(() => h.title(1).inputValue()).toBe('Right title');
    expect(await h.redo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one two</p>');
    // What the journal put back reaches the store.
    await h.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
    await expect.poll(async () => (await h.stored(0)).contentHTML).toBe('<p>one two</p>');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('merges title keys less than 1200 ms apart into one step', async () => {
    const h = await openHarness(true);
    await h.page.clock.pauseAt(Date.now() + 1000);
    const title = h.title(0);
    for (const [key, gap] of [
      ['a', 1100],
      ['b', 1100],
      ['c', 1300],
      ['d', 0],
    ] as const) {
      await title.press(key);
      await expect.poll(async () => (await h.stored(0)).title.endsWith(key)).toBe(true);
      await h.page.clock.runFor(gap);
    }
    expect(await h.undo()).toBe(true);
    await expect.poll(() => title.inputValue()).toBe('abc');
    expect(await h.undo()).toBe(true);
    await expect.poll(() => title.inputValue()).toBe('');
    expect(await h.undo()).toBe(false);
    await h.context.close();
  });

  it('keeps the history of a page whose editor closed and brings it back when it reopens', async () => {
    const h = await openHarness();
    await h.type(0, 'one');
    await h.type(0, ' two');
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await h.text(0).waitFor({ state: 'detached' });
    await expect.poll(async () => (await h.stored(0)).contentHTML).toBe('<p>one two</p>');
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, true));
    await h.text(0).waitFor();

    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one</p>');
    expect(await h.redo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one two</p>');
    expect(await h.undo()).toBe(true);
    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p></p>');
    expect(await h.undo()).toBe(false);
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('undoes a group over both pages in one step', async () => {
    const h = await openHarness();
    await h.type(0, 'before');
    await h.page.evaluate((rightId) => window.pagesHarness!.journal.group(0, ' grouped', rightId, 'Grouped title'), h.ids[1]);
    expect(await h.html(0)).toBe('<p>before grouped</p>');
    expect((await h.stored(1)).title).toBe('Grouped title');

    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p>before</p>');
    await expect.poll(() => h.title(1).inputValue()).toBe('');
    expect(await h.redo()).toBe(true);
    expect(await h.html(0)).toBe('<p>before grouped</p>');
    await expect.poll(() => h.title(1).inputValue()).toBe('Grouped title');
    await h.context.close();
  });

  it('takes in a record changed elsewhere as a step of its own', async () => {
    const h = await openHarness();
    await h.type(0, 'one');
    await h.page.getByTestId('outside').click();
    await h.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
    await expect.poll(async () => (await h.stored(0)).contentHTML).toBe('<p>one</p>');
    const changed = '<p>one</p><p>written elsewhere</p>';
    await h.page.evaluate(([id, html]) => window.pagesHarness!.update(id, { contentHTML: html }), [h.ids[0], changed]);
    await expect.poll(() => h.html(0)).toBe(changed);

    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p>one</p>');
    expect(await h.undo()).toBe(true);
    expect(await h.html(0)).toBe('<p></p>');
    expect(await h.undo()).toBe(false);
    expect(await h.redo()).toBe(true);
    expect(await h.redo()).toBe(true);
    expect(await h.html(0)).toBe(changed);
    await h.context.close();
  });

  it('leaves the stored text in the editor when replaying its kept history fails', async () => {
    const h = await openHarness();
    await h.type(0, 'one');
    await h.type(0, ' two');
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await expect.poll(async () => (await h.stored(0)).contentHTML).toBe('<p>one two</p>');
    // The next editor's engine fails half-way through rebuilding the history.
    await h.page.evaluate(() => window.pagesHarness!.journal.failNextReplay());
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, true));
    await h.text(0).waitFor();

    expect(await h.html(0)).toBe('<p>one two</p>');
    expect(await h.undo()).toBe(false);
    await h.type(0, ' three');
    await h.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
    await expect.poll(async () => (await h.stored(0)).contentHTML).toBe('<p>one two three</p>');
    await h.context.close();
  });
});

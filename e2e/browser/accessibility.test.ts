import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openApp } from '../support/homeApp';
import { openNotebook } from '../support/notebookView';

// What assistive technology and users who ask for less motion get: the names,
// states and announcements of the notebook's controls, in Debian's Chromium.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

/** Starts recording every text a live region of the page takes, in order. */
async function recordAnnouncements(page: Page) {
  await page.evaluate(() => {
    const heard: string[] = [];
    const last = new Map<Element, string>();
    (window as unknown as { __heard: string[] }).__heard = heard;
    new MutationObserver((records) => {
      for (const record of records) {
        const node = record.target instanceof Element ? record.target : record.target.parentElement;
        const region = node?.closest('[aria-live], [role="status"], [role="alert"]');
        if (!region) continue;
        const text = region.textContent ?? '';
        if (text !== '' && last.get(region) !== text) heard.push(text);
        last.set(region, text);
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  return () => page.evaluate(() => [...(window as unknown as { __heard: string[] }).__heard]);
}

const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);

describe('the system asking for reduced motion', () => {
  it('turns pages without the 3D flip while the user has not chosen otherwise', async () => {
    const nb = await openNotebook(browser, { pages: blank(6) }, { systemReducedMotion: true });
    await nb.spreadShown(0);
    await nb.page.evaluate(() => {
      const seen = { flipper: false };
      (window as unknown as { __flipSeen: typeof seen }).__flipSeen = seen;
      new MutationObserver(() => {
        if (document.querySelector('.flipper')) seen.flipper = true;
      }).observe(document.body, { childList: true, subtree: true });
    });
    await nb.page.getByRole('button', { name: 'Next →' }).click();
    await nb.spreadShown(1);
    expect(await nb.page.evaluate(() => (window as unknown as { __flipSeen: { flipper: boolean } }).__flipSeen.flipper)).toBe(false);
    await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
    expect(await nb.page.getByLabel('Reduce animations').isChecked()).toBe(true);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('keeps the stored choice over the system', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) }, {
      systemReducedMotion: true,
      initScript: () => localStorage.setItem('reduceMotion', '0'),
    });
    await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
    expect(await nb.page.getByLabel('Reduce animations').isChecked()).toBe(false);
    await nb.context.close();
  });
});

describe('announcements', () => {
  it('reads "Saved" once after a burst of typing, the pages a turn shows and the search results', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.spreadShown(0);
    const heard = await recordAnnouncements(nb.page);
    await nb.text(1).click();
    await nb.page.keyboard.press('End');
    await nb.page.keyboard.type(' one two three four five six seven eight nine ten eleven twelve', { delay: 40 });
    await expect.poll(heard, { timeout: 15_000 }).toContain('Saved');
    await nb.page.locator('.save-state.saved').waitFor();
    expect((await heard()).filter((t) => /Sav/.test(t))).toEqual(['Saved']);

    await nb.page.getByRole('button', { name: 'Next →' }).click();
    await nb.spreadShown(1);
    await expect.poll(heard).toContain('Pages 3 and 4 of 4');

    await nb.page.getByRole('button', { name: 'Search', exact: true }).click();
    await nb.page.getByLabel('Search notebook').fill('twelve');
    await expect.poll(heard).toContain('1 result');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('names and states of controls', () => {
  it('names the ribbons for their pages, the numbered-list button with its text and the print range fields', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.spreadShown(0);
    const button = (name: string) => nb.page.getByRole('button', { name, exact: true });
    expect(await button('Bookmark page 1').count()).toBe(1);
    expect(await button('Bookmark page 2').count()).toBe(1);
    expect(await button('1. Numbered list').textContent()).toBe('1.');
    await button('Print / PDF').click();
    const dialog = nb.page.getByRole('dialog');
    expect(await dialog.getByRole('spinbutton', { name: 'From page', exact: true }).count()).toBe(1);
    expect(await dialog.getByRole('spinbutton', { name: 'To page', exact: true }).count()).toBe(1);
    await nb.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await nb.page.locator('.top-bar .link-btn').click();
    const styles = nb.page.getByRole('group', { name: 'Cover style' });
    const chosen = styles.getByRole('button', { pressed: true });
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D5} Classic']);
    await styles.getByRole('button', { name: /Vintage/ }).click();
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D9} Vintage']);
    expect(await styles.getByRole('button', { pressed: false }).count()).toBeGreaterThan(0);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('tells which theme the new notebook gets', async () => {
    const { context, page, errors } = await openApp(browser);
    await page.getByRole('button', { name: 'Create new notebook' }).click();
    const dialog = page.getByRole('dialog', { name: 'New notebook' });
    const chosen = dialog.getByRole('button', { pressed: true });
    expect(await chosen.allTextContents()).toEqual(['\u{1F4D5} Classic']);
    await dialog.getByRole('button', { name: /Forest/ }).click();
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D7} Forest']);
    expect(errors).toEqual([]);
    await context.close();
  });
});

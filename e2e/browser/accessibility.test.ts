import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openNotebook } from '../support/notebookView';

// What assistive technology and users who ask for less motion get: the names,
// states and announcements of the notebook's controls, in Debian's Chromium.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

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

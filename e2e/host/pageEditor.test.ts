import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN, startDisplay, waitFor, withHost, type Display } from '../support/host';
import type {} from '../support/homeApp';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

describe('page editors in the host', () => {
  it('type, save to the store and take a held key run on the host engine', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await page.goto(`${APP_ORIGIN}/?pages-harness`);
      await waitFor(() => page.evaluate(() => window.pagesHarness?.pageIds.length === 2), 'the harness');
      const ids = await page.evaluate(() => window.pagesHarness!.pageIds);
      const stored = (id: string) => page.evaluate(async (pageId) => (await window.pagesHarness!.read(pageId))!.contentHTML, id);

      await page.click(`.page[data-page-id="${ids[0]}"] .ProseMirror`);
      await page.keyboard.type('Dear diary');
      await waitFor(async () => (await stored(ids[0])) === '<p>Dear diary</p>', 'the saved text');

      await page.evaluate(() => window.pagesHarness!.startHold(0));
      await page.keyboard.type(' held');
      await page.evaluate((id) => window.pagesHarness!.requestFocus({ id, blocks: 1 }), ids[1]);
      await waitFor(async () => (await stored(ids[1])) === '<p> held</p>', 'the held text on the next page');
      expect(await stored(ids[0])).toBe('<p>Dear diary</p>');
    });
  });

  it('a closed page’s text that could not be saved is copied from the banner and pastes back into a page', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await page.goto(`${APP_ORIGIN}/?pages-harness`);
      await waitFor(() => page.evaluate(() => window.pagesHarness?.pageIds.length === 2), 'the harness');
      const ids = await page.evaluate(() => window.pagesHarness!.pageIds);
      const stored = (id: string) => page.evaluate(async (pageId) => (await window.pagesHarness!.read(pageId))!.contentHTML, id);
      const update = (id: string, contentHTML: string) => page.evaluate((pageId, html) => window.pagesHarness!.update(pageId, { contentHTML: html }), id, contentHTML);

      await update(ids[0], '<p>typed here</p>');
      const first = `.page[data-page-id="${ids[0]}"] .ProseMirror`;
      await waitFor(() => page.$eval(first, (el) => el.textContent === 'typed here'), 'the stored text');
      await page.evaluate(() => (window.pagesHarness!.failWrites = true));
      await page.click(first);
      await page.keyboard.down('Control');
      await page.keyboard.press('End');
      await page.keyboard.up('Control');
      await page.keyboard.type(' mine');
      // Closed with its text unsaved; the page changes in the same place
      // (past the failing switch) before writes work again, so the retry
      // meets it however late it runs.
      await page.evaluate(() => window.pagesHarness!.setMounted(0, false));
      await page.evaluate(
        (pageId) => window.__folioStore.db.pages.where('id').equals(pageId).modify({ contentHTML: '<p>typed here moved in</p>' }),
        ids[0],
      );
      await page.evaluate(() => (window.pagesHarness!.failWrites = false));
      await waitFor(() => page.evaluate(() => !!document.querySelector('.top-banner.unsaved-text')), 'the banner', 10_000);
      expect(await stored(ids[0])).toBe('<p>typed here moved in</p>');

      await page.click('.top-banner.unsaved-text .link-btn');
      await waitFor(() => page.$eval('.top-banner.unsaved-text .link-btn', (el) => el.textContent === 'Copied'), 'the copy');
      await page.click(`.page[data-page-id="${ids[1]}"] .ProseMirror`);
      await page.keyboard.down('Control');
      await page.keyboard.press('v');
      await page.keyboard.up('Control');
      await waitFor(async () => (await stored(ids[1])).includes('typed here mine'), 'the pasted text');
    });
  });
});

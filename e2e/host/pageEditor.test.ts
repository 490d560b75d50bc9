import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

describe('page editors in the host', () => {
  it('type, save to the store and take a held key run on the host engine', async () => {
    const home = makeHome();
    const host = await launchHost({ home, display });
    try {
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
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
    }
  });
});

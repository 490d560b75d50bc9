import { afterAll, beforeAll, expect } from 'vitest';
import type { Page } from 'puppeteer-core';
import { APP_ORIGIN, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from './host';

/**
 * One host for all the tests of a file, under a display and a home of its
 * own: started before them, and after them closed with exit code 0. Gives
 * the host's page once it has started.
 */
export function hostForFile(): () => Page {
  let display: Display | undefined;
  let home = '';
  let host: HostSession | undefined;
  beforeAll(async () => {
    display = await startDisplay();
    home = makeHome();
    host = await launchHost({ home, display });
  }, 60_000);
  afterAll(async () => {
    expect(await host?.close()).toBe(0);
    if (home) removeHome(home);
    display?.stop();
  });
  return () => host!.page!;
}

/**
 * Opens the two-page harness afresh on the pages' text; `pages` is given the
 * number of lines a page holds, which is the answer once the harness shows
 * the new pages.
 */
export async function loadPagesHarness(page: Page, pages: (rows: number) => string[]): Promise<number> {
  await page.goto(`${APP_ORIGIN}/?pages-harness`);
  await waitFor(() => page.evaluate(() => !!window.pagesHarness?.editorAt(1)), 'the pages harness');
  await page.evaluate(() => document.fonts.ready);
  const rows = await page.evaluate(() => window.pagesHarness!.rows(0));
  await page.evaluate(() => {
    (window as unknown as { before: unknown }).before = window.pagesHarness!.editorAt(0);
  });
  await page.evaluate((htmls) => window.pagesHarness!.load(htmls, 1), pages(rows));
  await waitFor(
    () =>
      page.evaluate(() => {
        const editor = window.pagesHarness!.editorAt(0);
        return !!editor && editor !== (window as unknown as { before: unknown }).before;
      }),
    'the pages',
  );
  return rows;
}

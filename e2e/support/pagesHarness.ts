import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { appUrl, collectErrors } from './browser';

/** The two-page editor harness of test builds, opened in a context of its own. */
export interface PagesHarnessPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
  ids: string[];
  /** The `.page` element of page `index`. */
  pageEl: (index: number) => Locator;
  /** The live text of page `index`. */
  text: (index: number) => Locator;
}

export async function openPagesHarness(
  browser: Browser,
  { context: options = {}, clock = false }: { context?: Parameters<Browser['newContext']>[0]; clock?: boolean } = {},
): Promise<PagesHarnessPage> {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = collectErrors(page);
  if (clock) await page.clock.install();
  await page.goto(appUrl('/?pages-harness'));
  await page.waitForFunction(() => window.pagesHarness?.pageIds.length === 2);
  const ids = await page.evaluate(() => window.pagesHarness!.pageIds);
  const pageEl = (index: number) => page.locator(`.page[data-page-id="${ids[index]}"]`);
  const text = (index: number) => pageEl(index).locator('.ProseMirror');
  await text(1).waitFor();
  return { context, page, errors, ids, pageEl, text };
}

/** One paragraph per line, so a page fills the same whatever its spacing. */
export const filler = (rows: number, tag = 'f') =>
  Array.from({ length: rows }, (_, i) => `<p>${tag}${i}</p>`).join('');
export const words = (tag: string, n: number) => Array.from({ length: n }, (_, i) => `${tag}${i}`).join(' ');
/** Text compared with its white space folded. */
export const fold = (text: string) => text.replace(/\s+/g, ' ').trim();

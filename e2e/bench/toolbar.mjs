// The formatting toolbar renders on every transaction: keystroke to paint on
// a full page of the open notebook with the toolbar in its top bar, next to
// the same page without it. Figures are for reading, never asserted.
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { FULL_PAGE, measure, serve } from './typing.mjs';

async function typingOnFullPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook);
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(async (html) => {
    const store = window.__folioStore;
    const notebook = await store.createNotebook('Toolbar bench', '', '', 'classic');
    await store.insertPage(notebook.id);
    const [first] = await store.loadPages(notebook.id);
    await store.updatePage(first.id, { contentHTML: html });
    window.__folioOpenNotebook(notebook.id);
  }, FULL_PAGE);
  await page.waitForFunction(() => window.__folioNotebookView?.editorOf(1));
  const result = await measure(page, page.locator('.spread .page.left .ProseMirror'));
  await context.close();
  return result;
}

export default async function run() {
  const server = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const withToolbar = await typingOnFullPage(browser, `${server.url}/`);
    const without = await typingOnFullPage(browser, `${server.url}/?bench-no-toolbar`);
    console.log(
      `toolbar: keystroke to paint on a full page p50 ${withToolbar.p50.toFixed(1)} ms (p95 ${withToolbar.p95.toFixed(1)}), ` +
        `without the toolbar ${without.p50.toFixed(1)} ms (p95 ${without.p95.toFixed(1)}), ratio ${(withToolbar.p50 / without.p50).toFixed(2)}x`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/toolbar.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

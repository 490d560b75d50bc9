// The open notebook in a big notebook: opening 500 pages (about 1 KB of
// text a page, a 200 KiB inline picture on every 20th) to the first
// interactive spread next to a 2-page notebook, and keystroke to paint on
// page 251 next to a bare Tiptap editor holding the same text. A page holds
// about 1 KB of text, as much as leaves room for the typing. Figures are for
// reading, never asserted.
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './pagination.mjs';
import { measure } from './typing.mjs';

export const PAGES = 500;

const line = (i) => `<p>Line ${i}: the quick brown fox jumps over the lazy dog, and then some more words follow it.</p>`;
const pageText = (n, lines = 7) => Array.from({ length: lines }, (_, i) => line(`${n}.${i}`)).join('');
const picture = () => `<p><img src="data:image/jpeg;base64,${'A'.repeat(200 * 1024 * 4 / 3)}"></p>`;

export async function seed(page, count) {
  return page.evaluate(
    async ([n, texts]) => {
      const store = window.__folioStore;
      const notebook = await store.createNotebook(`Bench ${n}`, '', '', 'classic');
      for (let i = 1; i < n; i++) await store.insertPage(notebook.id);
      const list = await store.loadPages(notebook.id);
      await store.db.pages.bulkPut(list.map((p, i) => ({ ...p, contentHTML: texts[i % texts.length] })));
      return notebook.id;
    },
    [count, Array.from({ length: 20 }, (_, i) => (i === 0 ? picture() + pageText(i, 2) : pageText(i)))],
  );
}

// From the request to open until a key typed on the left page is painted.
async function openToInteractive(page, id) {
  const start = await page.evaluate(() => performance.now());
  await page.evaluate((nid) => window.__folioOpenNotebook(nid), id);
  await page.waitForFunction(() => window.__folioNotebookView?.editorOf(1));
  await page.evaluate(() => window.__folioNotebookView.editorOf(1).commands.focus('end'));
  await page.waitForFunction(() => window.__folioNotebookView.editorOf(1).view.hasFocus());
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.__folioNotebookView.editorOf(1).getText().endsWith('x'));
  const end = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0))));
  return end - start;
}

export default async function run() {
  const server = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const opened = {};
    let typingBig = 0;
    for (const count of [2, PAGES]) {
      const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook);
      await page.evaluate(() => document.fonts.ready);
      const id = await seed(page, count);
      opened[count] = await openToInteractive(page, id);
      if (count === PAGES) {
        await page.evaluate(() => window.__folioNotebookView.turnToSpread(125));
        await page.waitForFunction(() => window.__folioNotebookView.spread() === 125 && window.__folioNotebookView.editorOf(251));
        typingBig = (await measure(page, page.locator('.spread .page.left .ProseMirror'))).p50;
      }
      await context.close();
    }
    const bare = await browser.newPage();
    await bare.goto(`${server.url}/?pages-harness`);
    await bare.waitForFunction(() => window.pagesHarness?.pageIds.length === 2);
    await bare.evaluate((html) => window.pagesHarness.setBare(html), pageText(11));
    const typingBare = (await measure(bare, bare.locator('.bare-editor .ProseMirror'))).p50;
    console.log(`notebook: open to the first interactive spread: ${PAGES} pages ${opened[PAGES].toFixed(0)} ms, 2 pages ${opened[2].toFixed(0)} ms, ratio ${(opened[PAGES] / opened[2]).toFixed(2)}x`);
    console.log(`notebook: keystroke to paint p50 on page 251 of ${PAGES}: ${typingBig.toFixed(1)} ms, bare Tiptap ${typingBare.toFixed(1)} ms, ratio ${(typingBig / typingBare).toFixed(2)}x`);
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/notebook.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

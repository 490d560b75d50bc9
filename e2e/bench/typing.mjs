// Keystroke to paint on a full page: the page editor of the test harness next
// to a bare Tiptap editor holding the same text, in the same engine, and the
// ratio of the two.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const KEYS = 80;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2' };

export async function serve(root) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    let file = join(root, path);
    if (!file.startsWith(root) || !(await stat(file).catch(() => null))?.isFile()) file = join(root, 'index.html');
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(await readFile(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

// Twenty lines of text: a page filled to its last rows.
export const FULL_PAGE = Array.from(
  { length: 20 },
  (_, i) => `<p>Line ${i + 1}: the quick brown fox jumps over the lazy dog.</p>`,
).join('');

// Time from each key press to the first task after the frame that shows it.
export async function measure(page, target) {
  await target.click();
  await page.keyboard.press('Control+End');
  await page.evaluate(() => {
    window.__latencies = [];
    document.addEventListener(
      'keydown',
      () => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
      },
      true,
    );
  });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 10 === 9 ? 'Backspace' : 'x');
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  const values = await page.evaluate(() => window.__latencies.slice().sort((a, b) => a - b));
  return { p50: values[Math.floor(values.length / 2)], p95: values[Math.floor(values.length * 0.95)] };
}

export default async function run() {
  const server = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const results = {};
    for (const which of ['page', 'bare']) {
      const page = await browser.newPage();
      await page.goto(`${server.url}/?pages-harness`);
      await page.waitForFunction(() => window.pagesHarness?.pageIds.length === 2);
      const id = await page.evaluate(() => window.pagesHarness.pageIds[0]);
      let target;
      if (which === 'page') {
        await page.evaluate(([pageId, html]) => window.pagesHarness.update(pageId, { contentHTML: html }), [id, FULL_PAGE]);
        target = page.locator(`.page[data-page-id="${id}"] .ProseMirror`);
        await page.waitForFunction((pageId) => document.querySelector(`.page[data-page-id="${pageId}"] .ProseMirror`).childElementCount >= 20, id);
      } else {
        await page.evaluate((html) => window.pagesHarness.setBare(html), FULL_PAGE);
        target = page.locator('.bare-editor .ProseMirror');
        await target.waitFor();
      }
      results[which] = await measure(page, target);
      await page.close();
    }
    const { page, bare } = results;
    console.log(`typing: keystroke to paint on a full page, p50/p95 of ${KEYS} keys: page editor ${page.p50.toFixed(1)}/${page.p95.toFixed(1)} ms, bare Tiptap ${bare.p50.toFixed(1)}/${bare.p95.toFixed(1)} ms`);
    console.log(`typing: page editor / bare Tiptap, p50: ${(page.p50 / bare.p50).toFixed(2)}x, p95: ${(page.p95 / bare.p95).toFixed(2)}x`);
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/typing.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

// Keystroke to paint on a full page: the page editor of the test harness next
// to a bare Tiptap editor holding the same text, in the same engine, and the
// ratio of the two; then the same with pull-back active: the page after
// holds the rest of the full page's last paragraph, so that every Backspace
// pulls back (tries whether its next word fits again).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const KEYS = 80;
// Target of the page editor against bare Tiptap with pull-back active, p50.
const PULL_TARGET = 1.5;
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

// A full page whose last paragraph runs on: the page cuts it as it opens,
// and the page after holds its rest.
const PULL_ROWS = 19;
const PULL_PAGE =
  Array.from({ length: PULL_ROWS }, (_, i) => `<p>l${i} the quick brown fox jumps over the lazy dog</p>`).join('') +
  `<p>${'word '.repeat(60)}</p>`;

// Every tenth key a Backspace, the rest x: typing as a person does.
const typingKeys = (i) => (i % 10 === 9 ? 'Backspace' : 'x');
// x and Backspace in turn at the end of the full page: each Backspace pulls
// back, trying whether the next word of the paragraph's rest fits again.
const pullKeys = (i) => (i % 2 === 1 ? 'Backspace' : 'x');

// Time from each key press to the first task after the frame that shows it.
export async function measure(page, target, keyAt = typingKeys) {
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
    await page.keyboard.press(keyAt(i));
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  const values = await page.evaluate(() => window.__latencies.slice().sort((a, b) => a - b));
  return { p50: values[Math.floor(values.length / 2)], p95: values[Math.floor(values.length * 0.95)] };
}

// The harness's three pages stored and mounted afresh, once the page's
// fonts are in: text laid out in a stand-in font first would be cut to a
// different length on opening.
async function loadWithFonts(page, htmls) {
  await page.evaluate((texts) => window.pagesHarness.load(texts, 1), htmls);
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate((texts) => window.pagesHarness.load(texts, 1), htmls);
}

// The page editor with the page after it continuing its text, and a bare
// Tiptap editor holding the same page, typed on with the same keys.
async function withPullBack(browser, url) {
  const page = await browser.newPage();
  await page.goto(`${url}/?pages-harness`);
  await page.waitForFunction(() => window.pagesHarness?.pageIds.length === 2);
  await loadWithFonts(page, [PULL_PAGE, '<p></p>', '<p></p>']);
  const id = await page.evaluate(() => window.pagesHarness.pageIds[0]);
  // Laid out: the paragraph's rest went over, and the pull on opening is done.
  await page.waitForFunction(async () => (await window.pagesHarness.violations()).length === 0 && !!window.pagesHarness.editorAt(0));
  await page.waitForTimeout(1000);
  const paged = await measure(page, page.locator(`.page[data-page-id="${id}"] .ProseMirror`), pullKeys);
  await page.evaluate((html) => window.pagesHarness.setBare(html), PULL_PAGE);
  const bareTarget = page.locator('.bare-editor .ProseMirror');
  await bareTarget.waitFor();
  const bare = await measure(page, bareTarget, pullKeys);
  await page.close();
  return { page: paged, bare };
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
        // Stored and mounted afresh: an editor that is already open takes a
        // record changed under it in only while it is idle, which on a busy
        // machine it may not be yet.
        await loadWithFonts(page, [FULL_PAGE, '<p></p>', '<p></p>']);
        target = page.locator(`.page[data-page-id="${id}"] .ProseMirror`);
        // Laid out: what does not fit in the page's own face went over.
        await page.waitForFunction(
          async () => window.pagesHarness.editorAt(0)?.getText().startsWith('Line 1:') && (await window.pagesHarness.violations()).length === 0,
        );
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
    const pull = await withPullBack(browser, server.url);
    console.log(
      `typing: with pull-back active (x and Backspace in turn, each Backspace pulling back), p50/p95 of ${KEYS} keys: ` +
        `page editor ${pull.page.p50.toFixed(1)}/${pull.page.p95.toFixed(1)} ms, bare Tiptap ${pull.bare.p50.toFixed(1)}/${pull.bare.p95.toFixed(1)} ms; ` +
        `p50 ${(pull.page.p50 / pull.bare.p50).toFixed(2)}x (target ${PULL_TARGET}x), p95 ${(pull.page.p95 / pull.bare.p95).toFixed(2)}x`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/typing.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

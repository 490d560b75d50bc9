// Text flow between pages on the flow harness: how fast a paste of twenty
// pages flows out of the first page, and the keystroke-to-paint time on a
// full page whose every Backspace pulls text back, next to a bare Tiptap
// editor holding the same text.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const PASTED_PAGES = 20;
const KEYS = 80;
const ROWS = 21;
const line = (tag, i) => `${tag}${i} the quick brown fox jumps over the lazy dog`;
const pageOf = (tag) => Array.from({ length: ROWS }, (_, i) => `<p>${line(tag, i)}</p>`).join('');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.woff': 'font/woff' };

// The test build; unknown paths answer the start page.
export async function serve(root) {
  const server = createServer(async (request, response) => {
    let file = join(root, decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    if (!file.startsWith(root) || !(await stat(file).catch(() => null))?.isFile()) file = join(root, 'index.html');
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(await readFile(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.goto(`${url}/?flow-harness`);
  await page.waitForFunction(() => window.flowHarness?.store.editors.size === 2);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

async function load(page, htmls) {
  await page.evaluate((h) => window.flowHarness.load(h), htmls);
  await page.waitForFunction(() => window.flowHarness.store.editors.size === 2 && window.flowHarness.editorAt(0).getText() !== '');
}

async function pasteRate(browser, url) {
  const page = await open(browser, url);
  await load(page, ['<p>start</p>', '<p>right</p>', '<p>third</p>']);
  const html = Array.from({ length: PASTED_PAGES }, (_, i) => pageOf(`p${i}-`)).join('');
  const ms = await page.evaluate(async (pasted) => {
    const f = window.flowHarness;
    f.caret(0, -1);
    const start = performance.now();
    f.editorAt(0).commands.insertContent(pasted);
    // Flowed out once both pages fit and the last page holds the rest.
    await new Promise((done) => {
      const poll = () => {
        if (f.violations().length === 0 && f.store.pages[2].contentHTML.includes('p19-20 ')) done();
        else requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    });
    return performance.now() - start;
  }, html);
  await page.close();
  return { ms, rate: PASTED_PAGES / (ms / 1000) };
}

// Time from each key press to the first task after the frame that shows it.
async function keystrokes(page, target) {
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
  await target();
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 2 === 1 ? 'Backspace' : 'x');
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  const values = await page.evaluate(() => window.__latencies.slice().sort((a, b) => a - b));
  return { p50: values[Math.floor(values.length / 2)], p95: values[Math.floor(values.length * 0.95)] };
}

async function typing(browser, url) {
  const full = pageOf('l');
  const page = await open(browser, url);
  // The right page continues the left one, so each Backspace pulls a word back.
  await load(page, [full, `<p data-cont="1" data-ovf="1">${'word '.repeat(60)}</p>`, '<p></p>']);
  const paged = await keystrokes(page, async () => {
    await page.evaluate(() => window.flowHarness.caret(0, -1));
    await page.waitForFunction(() => window.flowHarness.focused() === 0);
  });
  await page.evaluate((h) => window.flowHarness.setBare(h), full);
  await page.waitForSelector('.bare-editor .ProseMirror');
  const bare = await keystrokes(page, async () => {
    await page.click('.bare-editor .ProseMirror');
    await page.keyboard.press('Control+End');
  });
  await page.close();
  return { paged, bare };
}

export default async function run() {
  const served = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const paste = await pasteRate(browser, served.url);
    console.log(`pagination: ${PASTED_PAGES} pasted pages flowed out in ${paste.ms.toFixed(0)} ms (${paste.rate.toFixed(1)} pages/s)`);
    const { paged, bare } = await typing(browser, served.url);
    console.log(
      `pagination: keystroke to paint on a full page with pull-back, p50/p95 of ${KEYS} keys: ` +
        `page ${paged.p50.toFixed(1)}/${paged.p95.toFixed(1)} ms, bare Tiptap ${bare.p50.toFixed(1)}/${bare.p95.toFixed(1)} ms; ` +
        `p50 ${(paged.p50 / bare.p50).toFixed(2)}x (the flow harness also serializes its page on every key, as no page editor does: ` +
        `the page editor's own figure is typing's "with pull-back active")`,
    );
  } finally {
    await browser.close();
    await served.close();
  }
}

// Building and restoring a `.diary` of 1,000 pages with 50 pictures in
// Chromium, against the engine's floor for the same data: JSON.stringify for
// the build, JSON.parse plus one bulk put for the restore.
//
// usage: FOLIO_WEB_DIST=build/test/web-dist node e2e/bench/store.mjs
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const PAGES = 1000;
const PICTURES = 50;
const PICTURE_BYTES = 200 * 1024;
const RUNS = 3;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

// The test build as the host serves it: unknown paths answer the start page.
export async function serve(root) {
  const server = createServer(async (request, response) => {
    const path = normalize(new URL(request.url ?? '/', 'http://x').pathname).replace(/^(\.\.[/\\])+/, '');
    for (const candidate of [join(root, path), join(root, 'index.html')]) {
      try {
        const body = await readFile(candidate);
        response.writeHead(200, { 'Content-Type': TYPES[extname(candidate)] ?? 'application/octet-stream' });
        response.end(body);
        return;
      } catch {
        // Not a file: try the start page.
      }
    }
    response.writeHead(404).end();
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((ok) => server.close(ok)) };
}

// Runs in the page, against the store of the test build.
async function measure({ pages, pictures, pictureBytes, runs }) {
  const store = window.__folioStore;
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const time = async (fn) => {
    const start = performance.now();
    const result = await fn();
    return [performance.now() - start, result];
  };

  const notebook = await store.createNotebook('Bench', 'Ann', '2025-01-01', 'classic');
  const [first] = await store.loadPages(notebook.id);
  const paragraph = `<p>${'Dear diary, today the garden was full of light and the bees were busy. '.repeat(20)}</p>`;
  const random = (n) => {
    const bytes = new Uint8Array(n);
    for (let i = 0; i < n; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(n, i + 65536)));
    return bytes;
  };
  const records = [];
  for (let n = 1; n <= pages; n++) {
    const images =
      n <= pictures ? [store.makePlacedImage(new Blob([random(pictureBytes)], { type: 'image/jpeg' }), 10, 10, 200, 150)] : [];
    records.push({ ...first, id: crypto.randomUUID(), pageNumber: n, title: `Day ${n}`, contentHTML: paragraph, images, tags: ['daily'] });
  }
  await store.db.pages.delete(first.id);
  await store.db.pages.bulkAdd(records);

  const build = [];
  const stringify = [];
  const restore = [];
  const floor = [];
  let file;
  for (let run = 0; run < runs; run++) {
    const [built, blob] = await time(() => store.buildBackup(notebook.id));
    build.push(built);
    file = blob;
    const text = await blob.text();
    const doc = JSON.parse(text);
    stringify.push((await time(() => JSON.stringify(doc)))[0]);

    const [restored, copy] = await time(() => store.restoreBackup(blob));
    restore.push(restored);
    const copied = await store.loadPages(copy.id);
    await store.deleteNotebookForever(copy.id);

    const [parsed] = await time(() => JSON.parse(text));
    const fresh = copied.map((page) => ({ ...page, id: crypto.randomUUID() }));
    const [put] = await time(() => store.db.pages.bulkPut(fresh));
    floor.push(parsed + put);
    await store.db.pages.bulkDelete(fresh.map((page) => page.id));
  }
  await store.deleteNotebookForever(notebook.id);
  return {
    megabytes: file.size / 1048576,
    build: median(build),
    stringify: median(stringify),
    restore: median(restore),
    floor: median(floor),
  };
}

/** Debian's Chromium, headless, as the browser benchmarks run it. */
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
    headless: true,
  });
}

export default async function run() {
  const dist = resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist');
  const served = await serve(dist);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(served.url);
    await page.waitForFunction(() => '__folioStore' in window);
    const r = await page.evaluate(measure, { pages: PAGES, pictures: PICTURES, pictureBytes: PICTURE_BYTES, runs: RUNS });
    const line = (what, ms, floorName, floorMs) =>
      `store: ${what}: ${ms.toFixed(0)} ms against ${floorName} ${floorMs.toFixed(0)} ms = ${(ms / floorMs).toFixed(1)}x`;
    const size = `${PAGES} pages, ${PICTURES} pictures, ${r.megabytes.toFixed(1)} MiB, median of ${RUNS}`;
    console.log(line(`build a .diary (${size})`, r.build, 'JSON.stringify', r.stringify));
    console.log(line(`restore it (${size})`, r.restore, 'JSON.parse + one bulk put', r.floor));
  } finally {
    await browser.close();
    await served.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) await run();

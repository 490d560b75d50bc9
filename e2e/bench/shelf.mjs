// The shelf: launch to its first paint in the host with 50 notebooks next to
// the first paint of the web root in the same launch; in Chromium, the first
// paint of 500 notebooks (100 with pictures) next to reading them with Dexie,
// and a search keystroke to paint next to a bare input.
//
// usage: FOLIO_APP=build/test/quillhaven-folioverse FOLIO_WEB_DIST=build/test/web-dist node e2e/bench/shelf.mjs
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { freePort, hostEnv, startDisplay } from './startup.mjs';
import { launchChromium, serve } from './store.mjs';

const HOST_RUNS = 5;
const HOST_NOTEBOOKS = 50;
const BROWSER_RUNS = 5;
const SHELF_NOTEBOOKS = 500;
const WITH_PICTURES = 100;
const KEYS = 'notebook 1';
/** Targets of the two shelf figures the issue tracks. */
const LAUNCH_TARGET = 1.3;
const FIRST_PAINT_TARGET = 3;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;

// Runs in the page: adds notebooks straight into the store, the first
// `pictures` of them with a 640 × 427 JPEG cover.
async function addNotebooks({ count, pictures }) {
  const store = window.__folioStore;
  const canvas = new OffscreenCanvas(640, 427);
  const context = canvas.getContext('2d');
  const gradient = context.createLinearGradient(0, 0, 640, 427);
  gradient.addColorStop(0, '#3a7');
  gradient.addColorStop(1, '#a37');
  context.fillStyle = gradient;
  context.fillRect(0, 0, 640, 427);
  const picture = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.88 });
  const now = Date.now();
  const records = Array.from({ length: count }, (_, i) => ({
    id: crypto.randomUUID(),
    title: `Notebook ${i + 1}`,
    owner: i % 3 === 0 ? 'Anna' : '',
    startDate: '2025-01-01',
    theme: 'classic',
    createdAt: now - i * 1000,
    updatedAt: now - i * 1000,
    ...(i < pictures ? { coverImage: new Blob([picture], { type: 'image/jpeg' }) } : {}),
  }));
  await store.db.notebooks.bulkAdd(records);
}

// Runs in the page before the app: the moments its shelf first shows notebooks (whether they fill the window or are all
// there, so that a shelf shown in stages is timed by the frame the user
// sees) and it holds all `items` covers, each taken after the frame that
// shows it.
function watchShelf(items) {
  const marks = {};
  window.__shelfMarks = marks;
  const afterFrame = (name) => requestAnimationFrame(() => setTimeout(() => (marks[name] = performance.now()), 0));
  const observer = new MutationObserver(() => {
    const shown = document.querySelectorAll('.shelf .shelf-item');
    if (marks.filled === undefined && shown.length > 1) {
      marks.filled = shown.length >= items || shown[shown.length - 1].getBoundingClientRect().top >= innerHeight;
      afterFrame('shelf');
    }
    if (shown.length >= items) {
      observer.disconnect();
      afterFrame('whole');
    }
  });
  observer.observe(document, { childList: true, subtree: true });
}

async function keystrokes(page, selector) {
  await page.click(selector);
  await page.evaluate(() => {
    window.__latencies = [];
    document.addEventListener(
      'keydown',
      () => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
      },
      { capture: true },
    );
  });
  for (const key of KEYS) {
    await page.keyboard.type(key);
    await sleep(60);
  }
  for (let i = 0; i < KEYS.length; i++) {
    await page.keyboard.press('Backspace');
    await sleep(60);
  }
  await sleep(200);
  return median(await page.evaluate(() => window.__latencies));
}

async function browserFigures() {
  const served = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(served.url);
    await page.waitForFunction(() => '__folioStore' in window);
    await page.evaluate(addNotebooks, { count: SHELF_NOTEBOOKS, pictures: WITH_PICTURES });
    await page.addInitScript(watchShelf, SHELF_NOTEBOOKS + 1);
    const shelf = [];
    const whole = [];
    const read = [];
    for (let run = 0; run < BROWSER_RUNS; run++) {
      await page.reload();
      await page.waitForFunction(() => window.__shelfMarks?.whole !== undefined, null, { timeout: 60_000 });
      // Timed from the moment the page's scripts have run (the shelf's read
      // starts while they are evaluated and the first commit holds the
      // notebooks, so the home screen's mount no longer comes before it):
      // opening the database is in it, and so it is in the floor. The page
      // reloads before the next run.
      const marks = await page.evaluate(() => ({
        ...window.__shelfMarks,
        scripts: performance.getEntriesByType('navigation')[0].domContentLoadedEventStart,
      }));
      if (!marks.filled) throw new Error('the shelf first showed fewer covers than fill the window');
      shelf.push(marks.shelf - marks.scripts);
      whole.push(marks.whole - marks.scripts);
      read.push(
        await page.evaluate(async () => {
          const { db } = window.__folioStore;
          db.close();
          const start = performance.now();
          await db.open();
          // Newest first, as the shelf reads them: in the index's order
          // (one request) and turned round.
          (await db.notebooks.orderBy('updatedAt').toArray()).reverse();
          return performance.now() - start;
        }),
      );
    }
    await page.reload();
    await page.waitForFunction(() => window.__shelfMarks?.whole !== undefined, null, { timeout: 60_000 });
    const search = await keystrokes(page, '.home-search input');
    await page.evaluate(() => {
      const bare = document.createElement('input');
      bare.id = 'bare';
      bare.style.cssText = 'position:fixed;top:0;left:0;z-index:1000';
      document.body.append(bare);
    });
    const bare = await keystrokes(page, '#bare');
    return { shelf: median(shelf), whole: median(whole), read: median(read), search, bare };
  } finally {
    await browser.close();
    await served.close();
  }
}

/** The host's page, through its DevTools endpoint on `port`. */
export async function connect(port) {
  for (let i = 0; i < 600; i++) {
    const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null }).catch(() => null);
    if (browser) {
      for (let j = 0; j < 600; j++) {
        const page = (await browser.pages()).find((p) => p.url().startsWith('quillhaven://'));
        if (page) return { browser, page };
        await sleep(10);
      }
    }
    await sleep(10);
  }
  throw new Error('the host did not open its DevTools endpoint');
}

/**
 * One launch: the moments of the root's first paint and of the shelf's, in
 * ms after the launch; the shelf's is null when it had painted before the
 * watcher could start.
 */
async function launchOnce(executable, home, display, prepare) {
  const port = await freePort();
  const started = Date.now();
  const child = spawn(executable, [], { stdio: 'ignore', env: hostEnv(home, display, port) });
  try {
    const { browser, page } = await connect(port);
    if (prepare) {
      await page.waitForFunction(() => '__folioStore' in window);
      await page.evaluate(addNotebooks, { count: HOST_NOTEBOOKS, pictures: 10 });
      await browser.disconnect();
      return null;
    }
    // As in the browser: the frame whose covers fill the window, or hold all.
    const shelf = await page.evaluate((items) => {
      const filled = () => {
        const shown = document.querySelectorAll('.shelf .shelf-item');
        return shown.length >= items || (shown.length > 1 && shown[shown.length - 1].getBoundingClientRect().top >= innerHeight);
      };
      if (filled()) return null;
      return new Promise((done) => {
        const observer = new MutationObserver(() => {
          if (!filled()) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => done(performance.timeOrigin + performance.now()), 0));
        });
        observer.observe(document, { childList: true, subtree: true });
      });
    }, HOST_NOTEBOOKS + 1);
    const { root, scripts } = await page.evaluate(() => {
      const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      const navigation = performance.getEntriesByType('navigation')[0];
      return {
        root: paint ? performance.timeOrigin + paint.startTime : null,
        scripts: navigation?.domContentLoadedEventStart ? performance.timeOrigin + navigation.domContentLoadedEventStart : null,
      };
    });
    await browser.disconnect();
    return { shelf: shelf && shelf - started, root: root && root - started, scripts: scripts && scripts - started };
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
  }
}

/**
 * Launch to shelf paint, to the root's first paint and to the page's scripts
 * having run, medians over launches of `executable` with a prepared shelf,
 * and the median of each launch's ratios (a loaded machine makes launches
 * differ twofold, so ratios are taken within a launch); null when the shelf
 * had always painted before the watcher started.
 */
export async function hostFigures(executable = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse')) {
  const display = await startDisplay();
  const home = mkdtempSync(join(tmpdir(), 'folio-bench-shelf-'));
  for (const sub of ['.config', '.local/share', '.cache', 'runtime']) mkdirSync(join(home, sub), { recursive: true });
  try {
    await launchOnce(executable, home, display, true);
    const runs = [];
    for (let i = 0; i < HOST_RUNS; i++) runs.push(await launchOnce(executable, home, display, false));
    const timed = runs.filter((r) => r.shelf !== null && r.root !== null && r.scripts !== null);
    if (timed.length === 0) return null;
    const of = (pick) => median(timed.map(pick));
    return {
      shelf: of((r) => r.shelf),
      root: of((r) => r.root),
      scripts: of((r) => r.scripts),
      ratio: of((r) => r.shelf / r.root),
      scriptsRatio: of((r) => r.scripts / r.root),
      runs: timed.length,
    };
  } finally {
    display.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

export default async function run() {
  const host = await hostFigures();
  if (host)
    console.log(
      `shelf: launch to first paint of the shelf with ${HOST_NOTEBOOKS} notebooks ${host.shelf.toFixed(0)} ms against the root's first paint in the same launch ${host.root.toFixed(0)} ms = ${host.ratio.toFixed(2)}x (target ${LAUNCH_TARGET}x; medians of ${host.runs}, the ratio within each launch); ` +
        `the page's scripts have run at ${host.scripts.toFixed(0)} ms = ${host.scriptsRatio.toFixed(2)}x`,
    );
  else console.log('shelf: the shelf painted before the watcher could start in every launch');
  const b = await browserFigures();
  console.log(
    `shelf: first paint of ${SHELF_NOTEBOOKS} notebooks (${WITH_PICTURES} with pictures) after the page's scripts have run ${b.shelf.toFixed(0)} ms against opening the database and reading them with Dexie ${b.read.toFixed(0)} ms = ${ratio(b.shelf, b.read)} (target ${FIRST_PAINT_TARGET}x; median of ${BROWSER_RUNS})`,
  );
  console.log(`shelf: all ${SHELF_NOTEBOOKS} covers laid in after the page's scripts have run ${b.whole.toFixed(0)} ms (median of ${BROWSER_RUNS})`);
  console.log(
    `shelf: search keystroke to paint over ${SHELF_NOTEBOOKS} notebooks ${b.search.toFixed(1)} ms against a bare input ${b.bare.toFixed(1)} ms = ${ratio(b.search, b.bare)} (median of ${KEYS.length * 2} keys)`,
  );
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) await run();

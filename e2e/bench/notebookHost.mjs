// The open notebook on the host's engine (the test executable under Xvfb),
// with the 500-page notebook of notebook.mjs: frames dropped while a leaf
// turns, next to the same turn of two static faces on a bare page, and the
// memory (PSS) of the host's process tree: the idle app, the notebook open
// and idle, after 20 turns, after 40 more and back over 20 spreads shown
// before (what the engine caches for a page is there already), and the
// first 20 turns again with reduced motion, where no leaf is drawn; beside
// it the part of that memory the tree holds of its own, which other programs
// on the machine do not move. Figures are for reading, never asserted.
//
// usage: FOLIO_APP=build/test/quillhaven-folioverse node e2e/bench/notebookHost.mjs
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { PAGES, seed } from './notebook.mjs';
import { connect } from './shelf.mjs';
import { descendants, freePort, hostEnv, ownKiB, pssKiB, startDisplay } from './startup.mjs';

const TURNS = 20;
// Turns after the first ones: a figure that stays where it was is a cache
// filled, one that grows again is a leak.
const MORE_TURNS = 40;
const SETTLE_MS = 3000;
// Targets of the open notebook, printed beside the figures.
const MEMORY_GOAL_MIB = 350;
const TURNS_GOAL_MIB = 5;
const EXTRA_DROPS_GOAL = 1;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (kib) => kib / 1024;

async function withHost(executable, home, display, work) {
  const port = await freePort();
  const child = spawn(executable, [], { stdio: 'ignore', env: hostEnv(home, display, port) });
  try {
    const { browser, page } = await connect(port);
    await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook, { timeout: 60_000 });
    const cdp = await page.createCDPSession();
    // Garbage is collected first: the figure is what stays held, not what
    // the collector has not come to yet.
    const memory = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await sleep(SETTLE_MS);
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      const tree = descendants(child.pid);
      return { pss: pssKiB(tree), own: ownKiB(tree), heap: usedSize / 1024 };
    };
    const result = await work(page, memory);
    await browser.disconnect();
    return result;
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
  }
}

// Until spread k shows with its editors. The wait answers true, not the
// editor it found, and lets go of its answer: a handle that DevTools holds
// keeps its editor alive, and the figures would count the bench's own
// handles, an editor a turn.
async function spreadShown(page, k) {
  const found = await page.waitForFunction(
    (spread) => {
      const v = window.__folioNotebookView;
      return !!v && !v.turning() && v.spread() === spread && !!v.editorOf(2 * spread + 1) && !!v.editorOf(2 * spread + 2);
    },
    { timeout: 60_000 },
    k,
  );
  await found.dispose();
}

async function turnAndShow(page, k) {
  await page.evaluate((spread) => window.__folioNotebookView.turnToSpread(spread), k);
  await spreadShown(page, k);
}

// Runs in the page: from now on, every animation frame's time is noted, and
// the times a leaf (`.flipper`) appears and goes.
function watchFrames() {
  const w = window;
  w.__frames = [];
  w.__leaves = [];
  const frame = (t) => {
    w.__frames.push(t);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  let shown = null;
  new MutationObserver(() => {
    const leaf = document.querySelector('.flipper');
    if (leaf && shown === null) shown = performance.now();
    if (!leaf && shown !== null) {
      w.__leaves.push([shown, performance.now()]);
      shown = null;
    }
  }).observe(document.body, { childList: true, subtree: true });
}

// Runs in the page: a bare page (the app hidden) with the app's own leaf, two
// static faces of text, turned once.
async function bareTurn() {
  const root = document.getElementById('root');
  root.style.display = 'none';
  const face = (which) =>
    `<div class="face ${which}"><div style="position:absolute;inset:0;background:#fbf7ee;color:#222;padding:40px;font:16px/32px serif">${'The quick brown fox jumps over the lazy dog. '.repeat(30)}</div><div class="turn-shade"></div></div>`;
  const stage = document.createElement('div');
  stage.innerHTML = `<div class="book turning" style="position:fixed;left:40px;top:40px"><div class="spread"><div class="flipper next">${face('front')}${face('back')}</div></div></div>`;
  const leaf = stage.querySelector('.flipper');
  await new Promise((r) => requestAnimationFrame(r));
  document.body.append(stage);
  await new Promise((r) => leaf.addEventListener('animationend', r, { once: true }));
  stage.remove();
  root.style.display = '';
}

// Frame gaps over 1.5 frame periods from the last frame before the leaf
// showed to the first after it went, for each leaf of `leaves`.
function drops(frames, leaves) {
  const gaps = frames.slice(1).map((t, i) => t - frames[i]);
  const period = median(gaps.filter((g) => g > 0));
  return leaves.map(([from, to]) => {
    let count = 0;
    for (let i = 1; i < frames.length; i++) {
      if (frames[i] < from || frames[i - 1] > to) continue;
      if (frames[i] - frames[i - 1] > 1.5 * period) count += 1;
    }
    return count;
  });
}

export default async function run() {
  const executable = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
  const display = await startDisplay();
  const home = mkdtempSync(join(tmpdir(), 'folio-bench-notebook-'));
  for (const sub of ['.config', '.local/share', '.cache', 'runtime']) mkdirSync(join(home, sub), { recursive: true });
  try {
    // The notebook is made in a launch of its own, so the measured one starts
    // as a user's would.
    const id = await withHost(executable, home, display, (page) => seed(page, PAGES));
    const figures = await withHost(executable, home, display, async (page, memory) => {
      await sleep(SETTLE_MS);
      const idle = await memory();
      await page.evaluate((nid) => window.__folioOpenNotebook(nid), id);
      await spreadShown(page, 0);
      await sleep(SETTLE_MS);
      const open = await memory();
      await page.evaluate(watchFrames);
      for (let k = 1; k <= TURNS; k++) {
        await turnAndShow(page, k);
        await sleep(300);
      }
      await sleep(SETTLE_MS);
      const turned = await memory();
      const turnDrops = drops(...(await page.evaluate(() => [window.__frames, window.__leaves])));
      for (let k = TURNS + 1; k <= TURNS + MORE_TURNS; k++) {
        await turnAndShow(page, k);
      }
      await sleep(SETTLE_MS);
      const more = await memory();
      // Back over spreads shown before: what the engine's caches took for
      // them is there already, so a figure that still grows is kept per turn.
      for (let k = TURNS + MORE_TURNS - 1; k >= MORE_TURNS; k--) {
        await turnAndShow(page, k);
      }
      await sleep(SETTLE_MS);
      const back = await memory();
      await page.evaluate(() => {
        window.__frames.length = 0;
        window.__leaves.length = 0;
      });
      for (let i = 0; i < TURNS; i++) {
        await page.evaluate(bareTurn);
        await sleep(300);
      }
      const bareDrops = drops(...(await page.evaluate(() => [window.__frames, window.__leaves])));
      return { idle, open, turned, more, back, turnDrops, bareDrops };
    });
    // The same number of turns over new spreads with reduced motion, in a
    // launch of its own: no leaf is drawn, so the difference to the turns
    // above is what the engine keeps from drawing leaves.
    const still = await withHost(executable, home, display, async (page, memory) => {
      await page.evaluate(() => localStorage.setItem('reduceMotion', '1'));
      await page.reload();
      await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook, { timeout: 60_000 });
      await page.evaluate((nid) => window.__folioOpenNotebook(nid), id);
      // It opens on the spread the measured launch left it at.
      const opened = await page.waitForFunction(() => !!window.__folioNotebookView && !!document.querySelector('.spread .page .ProseMirror'), {
        timeout: 60_000,
      });
      await opened.dispose();
      await page.evaluate((spread) => window.__folioNotebookView.turnToSpread(spread), 0);
      await spreadShown(page, 0);
      await sleep(SETTLE_MS);
      const open = await memory();
      for (let k = 1; k <= TURNS; k++) {
        await turnAndShow(page, k);
        await sleep(300);
      }
      await sleep(SETTLE_MS);
      return { open, turned: await memory() };
    });
    const { idle, open, turned, more, back, turnDrops, bareDrops } = figures;
    console.log(
      `notebook (host): frames dropped during a page turn (gaps over 1.5 frame periods), median of ${turnDrops.length} turns of ${PAGES} pages ${median(turnDrops)} (max ${Math.max(...turnDrops)}), the same turn of two static faces on a bare page ${median(bareDrops)} (max ${Math.max(...bareDrops)}); goal: at most ${EXTRA_DROPS_GOAL} more`,
    );
    const change = (kib) => `${kib >= 0 ? '+' : ''}${mib(kib).toFixed(1)} MiB`;
    console.log(
      `notebook (host): memory of the process tree (PSS, after garbage collection): idle app ${mib(idle.pss).toFixed(0)} MiB; ${PAGES}-page notebook open and idle ${mib(open.pss).toFixed(0)} MiB (goal ≤ ${MEMORY_GOAL_MIB} MiB); after ${TURNS} turns ${mib(turned.pss).toFixed(0)} MiB, ${change(turned.pss - open.pss)}; after ${MORE_TURNS} more ${mib(more.pss).toFixed(0)} MiB, ${change(more.pss - turned.pss)} (target: under ${TURNS_GOAL_MIB} MiB after the first ${TURNS} turns); back over ${TURNS} spreads shown before ${mib(back.pss).toFixed(0)} MiB, ${change(back.pss - more.pss)}; the first ${TURNS} turns with reduced motion (no leaf drawn) ${change(still.turned.pss - still.open.pss)}`,
    );
    // The PSS counts a share of the program's and its libraries' pages, and
    // that share moves with every other engine on the machine starting or
    // ending; what the tree holds of its own does not.
    console.log(
      `notebook (host): memory of the process tree's own (anonymous and shared, without the program's and libraries' pages): notebook open and idle ${mib(open.own).toFixed(0)} MiB; after ${TURNS} turns ${change(turned.own - open.own)}; after ${MORE_TURNS} more ${change(more.own - turned.own)} (target: under ${TURNS_GOAL_MIB} MiB after the first ${TURNS} turns); back over ${TURNS} spreads shown before ${change(back.own - more.own)}; the first ${TURNS} turns with reduced motion ${change(still.turned.own - still.open.own)}`,
    );
    console.log(
      `notebook (host): script heap in use: idle app ${mib(idle.heap).toFixed(1)} MiB, notebook open ${mib(open.heap).toFixed(1)} MiB, after ${TURNS} turns ${mib(turned.heap).toFixed(1)} MiB (${change(turned.heap - open.heap)}), after ${MORE_TURNS} more ${mib(more.heap).toFixed(1)} MiB (${change(more.heap - turned.heap)}), back over ${TURNS} spreads shown before ${mib(back.heap).toFixed(1)} MiB (${change(back.heap - more.heap)}); the first ${TURNS} turns with reduced motion ${change(still.turned.heap - still.open.heap)}`,
    );
  } finally {
    display.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) await run();

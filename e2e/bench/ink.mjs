// The ink layer on the pages harness: stroke end to stored PNG next to a bare
// PNG encoding of the same canvas, pointer-move-to-paint while drawing next to
// a bare canvas drawing the same segments, and the memory two pages hold
// after 31 strokes each next to the bytes of their undo snapshots.
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { descendants, pssKiB } from './startup.mjs';
import { serve } from './typing.mjs';

const STROKES = 31;
const MOVES = 80;
const SNAPSHOT_BYTES = 1120 * 1520 * 4;
const KEPT_SNAPSHOTS = 30;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length * 0.95)];

async function openHarness(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}/?pages-harness`);
  await page.waitForFunction(() => window.pagesHarness?.pageIds.length === 2);
  const ids = await page.evaluate(() => window.pagesHarness.pageIds);
  await page.evaluate(() => window.pagesHarness.setPen({ tool: 'pen', size: 3 }));
  const box = (index) =>
    page.$eval(`.page[data-page-id="${ids[index]}"]`, (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top };
    });
  return { page, ids, box };
}

async function strokeAt(page, origin, y, x0 = 60, x1 = 500) {
  await page.mouse.move(origin.left + x0, origin.top + y);
  await page.mouse.down();
  for (let x = x0; x <= x1; x += 40) await page.mouse.move(origin.left + x, origin.top + y);
  await page.mouse.up();
}

// Stroke end (pointer up) to the drawing stored and the save state back at
// "saved", against a bare PNG encoding of a copy of the same canvas.
async function saveTimes(browser, url) {
  const { page, box } = await openHarness(browser, url);
  await page.evaluate(() => {
    window.__saves = [];
    addEventListener(
      'pointerup',
      () => {
        const start = performance.now();
        const writes = window.pagesHarness.inkWrites.length;
        const state = document.querySelector('[data-testid="save-state"]');
        const check = () => {
          if (window.pagesHarness.inkWrites.length > writes && state.textContent === 'saved') {
            window.__saves.push(performance.now() - start);
          } else setTimeout(check, 0);
        };
        setTimeout(check, 0);
      },
      true,
    );
  });
  const origin = await box(0);
  const saves = [];
  const bare = [];
  const stored = [];
  for (let i = 0; i < 12; i++) {
    await strokeAt(page, origin, 80 + i * 50);
    await page.waitForFunction((n) => window.__saves.length >= n, i + 1);
    const floor = await page.evaluate(async () => {
      const copy = document.createElement('canvas');
      copy.width = 1120;
      copy.height = 1520;
      copy.getContext('2d').drawImage(document.querySelector('canvas.ink-layer'), 0, 0);
      const start = performance.now();
      const blob = await new Promise((ok) => copy.toBlob(ok, 'image/png'));
      const encoded = performance.now() - start;
      // The same PNG put into a bare IndexedDB store, one transaction to
      // its commit: what storing the drawing costs at the least.
      const db = await new Promise((ok, fail) => {
        const open = indexedDB.open('bench-ink-floor', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('ink');
        open.onsuccess = () => ok(open.result);
        open.onerror = () => fail(open.error);
      });
      const putStart = performance.now();
      await new Promise((ok, fail) => {
        const tx = db.transaction('ink', 'readwrite');
        tx.objectStore('ink').put(blob, 'page');
        tx.oncomplete = ok;
        tx.onerror = () => fail(tx.error);
      });
      const put = performance.now() - putStart;
      db.close();
      return { encoded, put };
    });
    bare.push(floor.encoded);
    stored.push(floor.encoded + floor.put);
  }
  saves.push(...(await page.evaluate(() => window.__saves)));
  await page.close();
  return { saves: median(saves), bare: median(bare), stored: median(stored) };
}

// Time from each pointer move to the first task after the frame showing it.
async function paintTimes(page, origin) {
  await page.evaluate(() => {
    window.__latencies = [];
    addEventListener(
      'pointermove',
      (event) => {
        if (!event.buttons) return;
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
      },
      true,
    );
  });
  await page.mouse.move(origin.left + 60, origin.top + 300);
  await page.mouse.down();
  for (let i = 0; i < MOVES; i++) {
    await page.mouse.move(origin.left + 60 + (i % 40) * 11, origin.top + 300 + Math.floor(i / 40) * 40);
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  await page.mouse.up();
  const values = await page.evaluate(() => window.__latencies);
  return { p50: median(values), p95: p95(values) };
}

async function moveTimes(browser, url) {
  const layer = await openHarness(browser, url);
  const ink = await paintTimes(layer.page, await layer.box(0));
  await layer.page.close();

  // The same segments on a bare canvas of the same size laid over the page.
  const bare = await openHarness(browser, url);
  await bare.page.evaluate(() => window.pagesHarness.setPen({ tool: 'off' }));
  const origin = await bare.box(0);
  await bare.page.evaluate(({ left, top }) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1120;
    canvas.height = 1520;
    Object.assign(canvas.style, { position: 'fixed', left: `${left}px`, top: `${top}px`, width: '560px', height: '760px', zIndex: 50, touchAction: 'none' });
    document.body.append(canvas);
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    let last = null;
    const at = (e) => ({ x: (e.offsetX / 560) * 1120, y: (e.offsetY / 760) * 1520 });
    canvas.addEventListener('pointerdown', (e) => {
      canvas.setPointerCapture(e.pointerId);
      last = at(e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (!last) return;
      const p = at(e);
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      ctx.strokeStyle = '#2a2a2a';
      ctx.lineWidth = 6;
      ctx.beginPath();
      ctx.moveTo(last.x, last.y);
      ctx.lineTo(p.x, p.y);
      ctx.stroke();
      last = p;
    });
    canvas.addEventListener('pointerup', () => (last = null));
  }, origin);
  const plain = await paintTimes(bare.page, origin);
  await bare.page.close();
  return { ink, plain };
}

// Proportional memory of the whole browser before and after 31 strokes on
// each page of the spread.
async function memoryGrowth(browser, url) {
  const { page, box } = await openHarness(browser, url);
  // The browser runs as a child of this process.
  const pids = () => descendants(process.pid);
  await page.waitForTimeout(500);
  const before = pssKiB(pids());
  for (const index of [0, 1]) {
    const origin = await box(index);
    for (let i = 0; i < STROKES; i++) await strokeAt(page, origin, 40 + i * 22, 60, 140);
  }
  await page.waitForFunction(() => document.querySelector('[data-testid="save-state"]').textContent === 'saved');
  await page.waitForTimeout(1000);
  const after = pssKiB(pids());
  await page.close();
  return ((after - before) * 1024) / (2 * KEPT_SNAPSHOTS * SNAPSHOT_BYTES);
}

export default async function run() {
  const server = await serve(resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
  try {
    const save = await saveTimes(browser, server.url);
    console.log(`ink: stroke end to stored PNG, median ${save.saves.toFixed(1)} ms; bare toBlob of 1120x1520 ${save.bare.toFixed(1)} ms; ratio ${(save.saves / save.bare).toFixed(2)}x`);
    // Storing is part of the figure: its floor encodes and stores.
    console.log(`ink: stroke end to stored PNG ${save.saves.toFixed(1)} ms against a bare toBlob and a bare IndexedDB put of it ${save.stored.toFixed(1)} ms; ratio ${(save.saves / save.stored).toFixed(2)}x (target 1.5x)`);
    const { ink, plain } = await moveTimes(browser, server.url);
    console.log(`ink: pointer move to paint while drawing, p50/p95 of ${MOVES} moves: ink layer ${ink.p50.toFixed(1)}/${ink.p95.toFixed(1)} ms, bare canvas ${plain.p50.toFixed(1)}/${plain.p95.toFixed(1)} ms; p50 ratio ${(ink.p50 / plain.p50).toFixed(2)}x`);
    const growth = await memoryGrowth(browser, server.url);
    console.log(`ink: memory growth of two pages after ${STROKES} strokes each / their ${2 * KEPT_SNAPSHOTS} snapshots' bytes: ${growth.toFixed(2)}x`);
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/ink.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

// Time from launching the host to the first paint of the web root, and the
// memory of the host's whole process tree once it is idle.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const RUNS = 5;

export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((ok) => xvfb.stdio[3].once('data', (d) => ok(String(d).trim())));
  return { name: `:${number}`, stop: () => xvfb.kill() };
}

export async function freePort() {
  const server = createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)]);
    } catch {
      // The process ended while we looked.
    }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

// The sum of the named fields of smaps_rollup over `pids`, in KiB.
function rollupKiB(pids, fields) {
  let total = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      for (const field of fields) total += Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    } catch {
      // Gone or not readable.
    }
  }
  return total;
}

export function pssKiB(pids) {
  return rollupKiB(pids, ['Pss']);
}

/**
 * The part of the PSS that is the tree's own: its anonymous and shared
 * memory, without the pages of the program and its libraries. Those pages'
 * share moves whenever another program on the machine maps the same
 * libraries (any other engine) or stops mapping them, by tens of MiB on a
 * busy machine, while the tree holds nothing more.
 */
export function ownKiB(pids) {
  return rollupKiB(pids, ['Pss_Anon', 'Pss_Shmem']);
}

/** The host's environment for a launch with its own home and DevTools on `port`. */
export function hostEnv(home, display, port) {
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    DISPLAY: display.name,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
  };
}

async function launchOnce(display, executable) {
  const home = mkdtempSync(join(tmpdir(), 'folio-bench-'));
  for (const sub of ['.config', '.local/share', '.cache', 'runtime']) mkdirSync(join(home, sub), { recursive: true });
  const port = await freePort();
  const started = Date.now();
  const child = spawn(executable, [], { stdio: 'ignore', env: hostEnv(home, display, port) });
  try {
    let browser;
    for (let i = 0; i < 300 && !browser; i++) {
      browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null }).catch(() => null);
      if (!browser) await sleep(50);
    }
    if (!browser) throw new Error('the host did not open its DevTools endpoint');
    let page;
    for (let i = 0; i < 300 && !page; i++) {
      page = (await browser.pages()).find((p) => p.url().startsWith('quillhaven://'));
      if (!page) await sleep(50);
    }
    let firstPaint;
    for (let i = 0; i < 300 && !firstPaint; i++) {
      firstPaint = await page
        .evaluate(() => {
          const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
          return paint ? performance.timeOrigin + paint.startTime : null;
        })
        .catch(() => null);
      if (!firstPaint) await sleep(50);
    }
    await sleep(3000);
    const memory = pssKiB(descendants(child.pid));
    await browser.disconnect();
    return { paintMs: firstPaint - started, memoryMiB: memory / 1024 };
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    rmSync(home, { recursive: true, force: true });
  }
}

export default async function run() {
  const executable = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
  const display = await startDisplay();
  try {
    const results = [];
    for (let i = 0; i < RUNS; i++) results.push(await launchOnce(display, executable));
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    console.log(`start-up: launch to first paint of the web root, median of ${RUNS}: ${median(results.map((r) => r.paintMs)).toFixed(0)} ms`);
    console.log(`start-up: memory of the process tree at idle (PSS), median of ${RUNS}: ${median(results.map((r) => r.memoryMiB)).toFixed(0)} MiB`);
  } finally {
    display.stop();
  }
}

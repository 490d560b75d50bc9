// The help costs nothing at start-up: the size of the scripts the start page
// loads, in the test build and in the same build with the help left out; and
// a click on "Help & tutorial" to the dialog painted, first and second
// opening, next to an empty panel dialog in the same run. Figures are for
// reading, never asserted.
//
// usage: FOLIO_WEB_DIST=build/test/web-dist node e2e/bench/help.mjs
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { build } from 'vite';
import { launchChromium, serve } from './store.mjs';

const RELOADS = 5;
const REOPENINGS = 7;
/** The second opening against an empty panel dialog's. */
const AGAIN_TARGET = 1.2;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

/**
 * The scripts the start page loads before anything is clicked: its module
 * scripts and, through them, every script they import statically.
 */
export function startupScriptBytes(dist) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const pending = [...html.matchAll(/<script[^>]+src="\/([^"]+\.js)"/g)].map((m) => join(dist, m[1]));
  const seen = new Set();
  let bytes = 0;
  while (pending.length > 0) {
    const file = pending.pop();
    if (seen.has(file)) continue;
    seen.add(file);
    bytes += statSync(file).size;
    const code = readFileSync(file, 'utf8');
    // Static imports only: `import(` loads later, on demand.
    for (const m of code.matchAll(/\bimport\s*(?:[\w$*{}\s,]*?\s*from\s*)?["'](\.{1,2}\/[^"']+\.js)["']/g)) {
      pending.push(join(dirname(file), m[1]));
    }
  }
  return { bytes, files: seen.size };
}

/**
 * The test build again, with the root's help import replaced by one
 * that never loads: the app as it would be without the help.
 */
async function buildWithoutHelp() {
  const outDir = mkdtempSync(join(tmpdir(), 'folio-no-help-'));
  await build({
    configFile: resolve('vite.config.ts'),
    mode: 'test',
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
    plugins: [
      {
        name: 'leave-out-help',
        enforce: 'pre',
        transform(code, id) {
          if (!id.endsWith('/app/AppRoot.tsx')) return null;
          const out = code.replace("import('./help/HelpDialog')", 'new Promise(() => {})');
          if (out === code) throw new Error('the help import was not found');
          return out;
        },
      },
    ],
  });
  return outDir;
}

/**
 * Runs in the page: clicks the help's menu item or the harness's button and
 * resolves with the time until the frame after `painted` is in the document.
 */
function clickToPaint({ kind, painted }) {
  const trigger =
    kind === 'help'
      ? [...document.querySelectorAll('.home-menu-item')].find((b) => b.textContent === 'Help & tutorial')
      : [...document.querySelectorAll('button')].find((b) => b.textContent === 'Open an empty dialog');
  return new Promise((done) => {
    let start = 0;
    const observer = new MutationObserver(() => {
      if (!document.querySelector(painted)) return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
    });
    observer.observe(document.body, { childList: true, subtree: true });
    start = performance.now();
    trigger.click();
  });
}

/**
 * First and second openings of one dialog: `prepare` readies the click
 * (the home menu for the help), Escape closes it again.
 */
async function openings(page, url, { kind, painted, prepare }) {
  const first = [];
  const again = [];
  for (let run = 0; run < RELOADS; run++) {
    await page.goto(url);
    await prepare();
    first.push(await page.evaluate(clickToPaint, { kind, painted }));
    for (let i = 0; i < REOPENINGS; i++) {
      await page.keyboard.press('Escape');
      await page.waitForFunction((selector) => !document.querySelector(selector), painted);
      await prepare();
      again.push(await page.evaluate(clickToPaint, { kind, painted }));
    }
  }
  return { first: median(first), again: median(again) };
}

export default async function run() {
  const dist = resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist');
  const withHelp = startupScriptBytes(dist);
  const helpChunk = readdirSync(join(dist, 'assets'))
    .filter((name) => /^HelpDialog-.*\.(js|css)$/.test(name))
    .reduce((sum, name) => sum + statSync(join(dist, 'assets', name)).size, 0);
  const withoutDir = await buildWithoutHelp();
  let without;
  try {
    without = startupScriptBytes(withoutDir);
  } finally {
    rmSync(withoutDir, { recursive: true, force: true });
  }
  console.log(
    `help: start-up scripts ${kib(withHelp.bytes)} in ${withHelp.files} files with the help, ` +
      `${kib(without.bytes)} in ${without.files} files without it (${withHelp.bytes - without.bytes >= 0 ? '+' : ''}${withHelp.bytes - without.bytes} bytes); ` +
      `the help's own chunk ${kib(helpChunk)}, loaded on first opening`,
  );

  const server = await serve(dist);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    const help = await openings(page, server.url, {
      kind: 'help',
      painted: '.help-panel',
      prepare: async () => {
        await page.locator('main.home').waitFor();
        if ((await page.locator('.home-menu').count()) === 0) await page.locator('.menu-btn').click();
        await page.locator('.home-menu').waitFor();
      },
    });
    // The first opening cannot be quicker than loading the help's own code:
    // its chunk imported alone, after the same reload, rendering nothing.
    const helpScript = readdirSync(join(dist, 'assets')).find((name) => /^HelpDialog-.*\.js$/.test(name));
    const loads = [];
    for (let run = 0; run < RELOADS; run++) {
      await page.goto(server.url);
      await page.locator('main.home').waitFor();
      loads.push(
        await page.evaluate(async (src) => {
          const start = performance.now();
          await import(src);
          return performance.now() - start;
        }, `/assets/${helpScript}`),
      );
    }
    const panel = await openings(page, `${server.url}?harness`, {
      kind: 'panel',
      painted: '[role="dialog"][aria-label="Empty"]',
      prepare: () => page.getByRole('button', { name: 'Open an empty dialog' }).waitFor(),
    });
    console.log(
      `help: click to painted, first opening ${help.first.toFixed(1)} ms (empty panel dialog ${panel.first.toFixed(1)} ms), ` +
        `second opening ${help.again.toFixed(1)} ms (empty panel dialog ${panel.again.toFixed(1)} ms), ` +
        `ratio ${(help.first / panel.first).toFixed(2)}x and ${(help.again / panel.again).toFixed(2)}x (target ${AGAIN_TARGET}x for the second opening; medians of ${RELOADS} and ${RELOADS * REOPENINGS})`,
    );
    const floor = median(loads) + panel.first;
    console.log(
      `help: first opening ${help.first.toFixed(1)} ms against its floor, loading the help's chunk ${median(loads).toFixed(1)} ms ` +
        `and an empty panel dialog's first opening ${panel.first.toFixed(1)} ms: ${floor.toFixed(1)} ms, ratio ${(help.first / floor).toFixed(2)}x (the first opening's floor; medians of ${RELOADS})`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
}

// Runs on its own too: `node e2e/bench/help.mjs`.
if (import.meta.url === `file://${process.argv[1]}`) await run();

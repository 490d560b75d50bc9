// Export and print on the host: a 100-page PDF export, its time per page
// against a one-page export in the same run, the process tree's peak memory
// growth during it against the PDF's size, and the host printing the same
// sheets to a PDF file through the print hook.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { connect } from './shelf.mjs';
import { descendants, freePort, hostEnv, pssKiB, startDisplay } from './startup.mjs';

const PAGES = 100;
/** Paragraphs of three sentences on each page: as many as a page holds. */
const PAGE_PARAGRAPHS = 6;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function click(page, xpath) {
  for (let i = 0; i < 600; i++) {
    const [element] = await page.$$(`xpath/${xpath}`);
    if (element) return element.click();
    await sleep(50);
  }
  throw new Error(`not found: ${xpath}`);
}

/**
 * Waits until `path` is a whole PDF (qpdf accepts it); throws the dialog's
 * failure instead of waiting for a file that will never come.
 */
async function whole(page, path) {
  for (;;) {
    if (existsSync(path) && spawnSync('qpdf', ['--check', path]).status === 0) return;
    const failure = await page.evaluate(() => document.querySelector('[role="dialog"] .error-text')?.textContent ?? null);
    if (failure !== null) throw new Error(`${path}: the dialog says "${failure}"`);
    await sleep(50);
  }
}

/** Runs `job` and gives its time and the peak growth of the tree's memory. */
async function measured(pid, job) {
  const before = pssKiB(descendants(pid));
  let peak = before;
  let running = true;
  const sampler = (async () => {
    while (running) {
      peak = Math.max(peak, pssKiB(descendants(pid)));
      await sleep(100);
    }
  })();
  const started = Date.now();
  await job();
  const ms = Date.now() - started;
  running = false;
  await sampler;
  return { ms, growthKiB: peak - before };
}

export default async function run() {
  const executable = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
  const display = await startDisplay();
  const home = mkdtempSync(join(tmpdir(), 'folio-bench-'));
  for (const sub of ['.config', '.local/share', '.cache', 'runtime']) mkdirSync(join(home, sub), { recursive: true });
  const out = (name) => join(home, name);
  const port = await freePort();
  const env = {
    ...hostEnv(home, display, port),
    FOLIO_TEST_DIALOG_ANSWERS: JSON.stringify([out('warm.pdf'), out('one.pdf'), out('all.pdf')]),
    FOLIO_TEST_PRINT_TO: out('printed.pdf'),
  };
  const child = spawn(executable, [], { stdio: 'ignore', env });
  try {
    const { browser, page } = await connect(port);
    await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook, { timeout: 60_000 });
    await page.evaluate(async ([count, paragraphs]) => {
      const store = window.__folioStore;
      const notebook = await store.createNotebook('Bench', '', '', 'classic');
      for (let i = 1; i < count; i++) await store.insertPage(notebook.id);
      const text = '<p>' + 'A line of a diary page, written by hand. '.repeat(3) + '</p>';
      for (const p of await store.loadPages(notebook.id)) await store.updatePage(p.id, { contentHTML: text.repeat(paragraphs) });
      window.__folioOpenNotebook(notebook.id);
    }, [PAGES, PAGE_PARAGRAPHS]);
    // Text that ran past its page would flow on through the whole notebook
    // after opening, adding pages while the export draws them: every page
    // must fit, so the notebook stays as written.
    await page.waitForFunction(
      () => {
        const v = window.__folioNotebookView;
        return !!v && !!v.editorOf(1) && !!v.editorOf(2) && v.queueSize() === 0 && !v.queueRunning() && v.openPullsTried();
      },
      { timeout: 60_000 },
    );
    const pages = await page.evaluate(() => window.__folioNotebookView.pages().length);
    if (pages !== PAGES) throw new Error(`the notebook has ${pages} pages after opening, not ${PAGES}: its text does not fit`);
    await click(page, '//button[text()="Print / PDF"]');

    const idle = () => page.waitForFunction(() => !document.querySelector('.panel button[disabled]:not(.primary)'), { timeout: 600_000 });
    // A first export loads the renderer; it is not measured.
    await click(page, '//*[@role="dialog"]//button[text()="Export as PDF"]');
    await whole(page, out('warm.pdf'));
    await idle();
    const one = await measured(child.pid, async () => {
      await click(page, '//*[@role="dialog"]//button[text()="Export as PDF"]');
      await whole(page, out('one.pdf'));
    });
    await idle();
    await click(page, `//*[@role="dialog"]//label[contains(., "Entire notebook (${PAGES} pages)")]`);
    const all = await measured(child.pid, async () => {
      await click(page, '//*[@role="dialog"]//button[text()="Export as PDF"]');
      await whole(page, out('all.pdf'));
    });
    await idle();
    const printed = await measured(child.pid, async () => {
      await click(page, '//*[@role="dialog"]//button[text()="Print…"]');
      await whole(page, out('printed.pdf'));
    });
    await browser.disconnect();

    const sheets = Number(spawnSync('qpdf', ['--show-npages', out('all.pdf')], { encoding: 'utf8' }).stdout);
    if (sheets !== PAGES) throw new Error(`the ${PAGES}-page export has ${sheets} pages: some page's text ran onto a sheet of its own`);
    const pdfKiB = statSync(out('all.pdf')).size / 1024;
    const perPage = all.ms / PAGES;
    console.log(`print: one-page export ${one.ms} ms; ${PAGES}-page export ${all.ms} ms, ${perPage.toFixed(0)} ms per page`);
    console.log(`print: time per page of ${PAGES} against one page alone: ${(perPage / one.ms).toFixed(2)}× (target under 1.3×)`);
    console.log(
      `print: peak memory growth ${(all.growthKiB / 1024).toFixed(0)} MiB against a ${(pdfKiB / 1024).toFixed(1)} MiB PDF: ` +
        `${(all.growthKiB / pdfKiB).toFixed(2)}× (target under 4×)`,
    );
    console.log(
      `print: the host printing the same ${PAGES} sheets: ${printed.ms} ms against the export's ${all.ms} ms: ` +
        `${(printed.ms / all.ms).toFixed(2)}× (target at most 1.5×); ` +
        `memory growth ${(printed.growthKiB / 1024).toFixed(0)} MiB (target under 100 MiB)`,
    );
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.once('exit', r));
    display.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await run();

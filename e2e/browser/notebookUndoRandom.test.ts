import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { flowAtRest, openNotebook, type OpenNotebook } from '../support/notebookView';
import { seededRandom } from '../../web/test/seededRandom';

// Undo and redo over text that moved between pages, on the open notebook, as
// a user would: unique words typed with real keys at the ends of random lines
// of both pages of the spread shown, Enter and Backspace now and then, Ctrl+Z
// and Ctrl+Shift+Z in between, turns to later spreads and back. Then undo until
// nothing is left gives back the text before the first step, and redo until
// nothing is left the text before the undos. Each seed is printed with its
// failure; FLOW_SEEDS="1 2 3" (or "1,2,3") and FLOW_ACTIONS run others. A
// seed fixes the choices, not the timing: the queue's own turns may move the
// spread.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const SEEDS = (process.env.FLOW_SEEDS ?? '3 11 29').split(/[\s,]+/).filter(Boolean).map(Number);
const ACTIONS = Number(process.env.FLOW_ACTIONS ?? 30);
const PAGES = 6;

const text = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.text());
const violations = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.violations());

/// Puts the caret at the end of a random line of page n.
async function caretAtLineEnd(nb: OpenNotebook, n: number, pick: number) {
  await nb.page.evaluate(
    ([pageNumber, at]) => {
      const editor = window.__folioNotebookView!.editorOf(pageNumber)!;
      const ends: number[] = [];
      editor.state.doc.forEach((node, offset) => {
        if (node.isTextblock) ends.push(offset + node.nodeSize - 1);
      });
      editor.commands.focus(ends[Math.floor(at * ends.length)] ?? 'end', { scrollIntoView: false });
    },
    [n, pick] as const,
  );
  // The editor may take the focus a frame later; a key before it would be lost.
  await nb.page.waitForFunction((pageNumber) => window.__folioNotebookView!.editorOf(pageNumber)?.view.hasFocus(), n);
}

async function turnTo(nb: OpenNotebook, k: number) {
  if ((await nb.page.evaluate(() => window.__folioNotebookView!.spread())) === k) return;
  await nb.page.evaluate((spread) => window.__folioNotebookView!.turnToSpread(spread), k);
  await nb.spreadShown(k);
}

async function drain(nb: OpenNotebook, step: 'undo' | 'redo', seed: number) {
  let idle = 0;
  for (let n = 0; await nb.page.evaluate((s) => window.__folioStore!.journal.canUndoRedo(s), step); n++) {
    if (n > 400) throw new Error(`${step} never ends, seed ${seed}`);
    const moved = await nb.page.evaluate(
      (s) => (s === 'undo' ? window.__folioStore!.journal.undoLatest() : window.__folioStore!.journal.redoLatest()),
      step,
    );
    // A step that cannot apply stays, and every later try meets it again.
    idle = moved ? 0 : idle + 1;
    if (idle === 3) throw new Error(`${step} is stuck with steps left, seed ${seed}`);
    await flowAtRest(nb, false);
  }
}

describe('undo and redo over moved text across page turns', () => {
  it.each(SEEDS)(
    'gives back every word in place (seed %i)',
    async (seed) => {
      const rnd = seededRandom(seed);
      const nb = await openNotebook(browser, { pages: Array.from({ length: PAGES }, () => '') });
      await nb.spreadShown(0);
      // Full pages, and pages one line short, so that words and Enter push
      // text on; stored before the notebook opens again, so none of it is a
      // step to undo.
      const rows = await nb.page.evaluate(() => window.__folioNotebookView!.rows(1));
      await nb.page.evaluate(
        async ([notebookId, n]) => {
          const store = window.__folioStore!;
          const pages = (await store.loadPages(notebookId)) as { id: string }[];
          for (const [i, p] of pages.entries()) {
            const lines = n - (i % 2);
            const html = Array.from({ length: lines }, (_, l) => `<p>p${i + 1}l${l} words</p>`).join('');
            await store.updatePage(p.id, { contentHTML: html });
          }
        },
        [nb.notebookId, rows] as const,
      );
      await nb.reopen();
      await nb.spreadShown(0);
      await flowAtRest(nb);
      const start = await text(nb);
      // Pages fit until the first undo or redo, which may leave one past its
      // limit until that page is edited again.
      let stepped = false;

      for (let i = 0; i < ACTIONS; i++) {
        const spread = await nb.page.evaluate(() => window.__folioNotebookView!.spread());
        const roll = rnd();
        if (roll < 0.15) {
          // To a later spread, and back now or later on.
          const last = await nb.page.evaluate(() => Math.ceil(window.__folioNotebookView!.pages().length / 2) - 1);
          const later = Math.min(spread + 1 + Math.floor(rnd() * 2), last);
          const back = rnd() < 0.5;
          if (later > spread) await turnTo(nb, later);
          if (back || later === spread) await turnTo(nb, later === spread ? 0 : spread);
        } else {
          const n = 2 * spread + 1 + (rnd() < 0.5 ? 0 : 1);
          await caretAtLineEnd(nb, n, rnd());
          const key = rnd();
          if (key < 0.65) await nb.page.keyboard.type(` w${i}`);
          else if (key < 0.8) await nb.page.keyboard.press('Enter');
          else if (key < 0.85) await nb.page.keyboard.press('Backspace');
          else {
            await nb.page.keyboard.press(key < 0.95 ? 'Control+z' : 'Control+Shift+z');
            stepped = true;
          }
        }
        await flowAtRest(nb, !stepped);
      }
      // Keys held while the caret went with moved text come back meanwhile.
      await nb.page.waitForTimeout(5500);
      await flowAtRest(nb, !stepped);
      await drain(nb, 'redo', seed);
      const tip = await text(nb);
      await drain(nb, 'undo', seed);
      expect(await text(nb), `undo-all, seed ${seed}`).toBe(start);
      expect(await violations(nb), `undo-all, seed ${seed}`).toEqual([]);
      await drain(nb, 'redo', seed);
      expect(await text(nb), `redo-all, seed ${seed}`).toBe(tip);
      // Every page's record holds what its editor shows.
      await nb.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
      await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.savedMatches()), { timeout: 10_000 }).toBe(true);
      expect(nb.errors, `seed ${seed}`).toEqual([]);
      await nb.context.close();
    },
    600_000,
  );
});

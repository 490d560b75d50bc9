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
// nothing is left the text before the undos; at every rest none of the
// notebook's own lines is there twice. Each seed is printed with its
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

/**
 * The filled notebook's own lines, `p{page}l{line} words`: each is in it
 * once, and no key of the run can make another, so each is a word that
 * must never be in the pages twice.
 */
const fixtureLines = (text: string): string[] => text.match(/p\d+l\d+ words/g) ?? [];

/** Words found more than once in the pages. */
const twice = (text: string, words: string[]) => words.filter((w) => text.split(w).length > 2);

/** Puts the caret at the end of a random line of page n. */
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

/**
 * Undoes or redoes until no step is left; at each rest between steps none
 * of `words` is in the pages twice.
 */
async function drain(nb: OpenNotebook, step: 'undo' | 'redo', seed: number, words: string[]) {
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
    expect(twice(await text(nb), words), `${step} ${n + 1}, seed ${seed}`).toEqual([]);
  }
}

/**
 * Keys held for a page that was to take the caret are typed: there, or
 * back where they were typed once the hold gives up (after 5 s).
 */
async function heldKeysTyped(nb: OpenNotebook) {
  await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.holding()), { timeout: 10_000 }).toBe(false);
}

/**
 * A notebook whose pages are filled with lines, stored before it opens
 * again so that none of it is a step to undo: full pages, and pages one
 * line short, so that words and Enter push text on.
 */
async function filledNotebook(): Promise<OpenNotebook> {
  const nb = await openNotebook(browser, { pages: Array.from({ length: PAGES }, () => '') });
  await nb.spreadShown(0);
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
  return nb;
}

describe('undo and redo over moved text across page turns', () => {
  it.each(SEEDS)(
    'gives back every word in place (seed %i)',
    async (seed) => {
      const rnd = seededRandom(seed);
      const nb = await filledNotebook();
      const start = await text(nb);
      const words = fixtureLines(start);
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
        expect(twice(await text(nb), words), `after action ${i}, seed ${seed}`).toEqual([]);
      }
      // Keys held while the caret went with moved text come back meanwhile.
      await heldKeysTyped(nb);
      await flowAtRest(nb, !stepped);
      await drain(nb, 'redo', seed, words);
      const tip = await text(nb);
      expect(twice(tip, words), `seed ${seed}`).toEqual([]);
      await drain(nb, 'undo', seed, words);
      expect(await text(nb), `undo-all, seed ${seed}`).toBe(start);
      expect(await violations(nb), `undo-all, seed ${seed}`).toEqual([]);
      await drain(nb, 'redo', seed, words);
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

// The same in bursts, as a quick typist would: keys as fast as the engine
// takes them, pastes, turns, undo and redo, one after another without waiting
// for the flow, which rests only now and then. The words are latin words
// (some long, yet shorter than a line) and CJK runs, and the line spacing
// changes between actions. Whenever the flow rests no word, typed or one of
// the notebook's own lines, is in the pages twice; at the end undo until nothing is left gives back the text before
// the first step and redo until nothing is left the text before the undos.
// FLOW_BURST_SEEDS and FLOW_BURST_ACTIONS run others; FLOW_BURST_SPACING=0
// replays a seed with the same choices but the line spacing left alone. As
// elsewhere a seed fixes the choices, not the timing; `make bench` runs many
// more seeds. The seeds run here found faults on a busy machine: 8 a redo
// that stayed stuck, and a page's lines twice, from an undo that went ahead
// while the rest of its move was still on its way to the page after next,
// 17 a redo lost to the pull of a page opened between two redos, which went
// on to the page after next, then lines twice: moved by typing onto a page
// that an undo was still to put back, and by a page's overflow that landed
// ahead of the rest of its earlier overflow, and 1007 a redo lost to a page
// editor that took in its own older text while its newer text was being
// written.

const BURST_SEEDS = (process.env.FLOW_BURST_SEEDS ?? '8 17 1007').split(/[\s,]+/).filter(Boolean).map(Number);
const BURST_ACTIONS = Number(process.env.FLOW_BURST_ACTIONS ?? 40);
const SPACINGS = [0.85, 1, 1.25];

/**
 * A word of its own for action i: each ends in a letter, so that no word
 * is a part of another.
 */
function wordFor(i: number, rnd: () => number): string {
  const roll = rnd();
  if (roll < 0.2) return `L${i}${'abcdefghijklmnopqrstuvwxyz'.slice(0, 8 + Math.floor(rnd() * 14))}`;
  if (roll < 0.4) return `中文${i}段落测试`;
  return `w${i}x`;
}

async function caretAtLineEndIfShown(nb: OpenNotebook, n: number, pick: number): Promise<boolean> {
  const placed = await nb.page.evaluate(
    ([pageNumber, at]) => {
      const editor = window.__folioNotebookView!.editorOf(pageNumber);
      if (!editor || window.__folioNotebookView!.turning()) return false;
      const ends: number[] = [];
      editor.state.doc.forEach((node, offset) => {
        if (node.isTextblock) ends.push(offset + node.nodeSize - 1);
      });
      editor.commands.focus(ends[Math.floor(at * ends.length)] ?? 'end', { scrollIntoView: false });
      return true;
    },
    [n, pick] as const,
  );
  if (!placed) return false;
  return nb.page
    .waitForFunction((pageNumber) => window.__folioNotebookView!.editorOf(pageNumber)?.view.hasFocus(), n, { timeout: 5000 })
    .then(
      () => true,
      () => false,
    );
}

async function pasteLines(nb: OpenNotebook, lines: string[]) {
  await nb.page.evaluate((html) => {
    const target = document.activeElement?.closest('.ProseMirror');
    if (!target) return;
    const data = new DataTransfer();
    data.setData('text/html', html);
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, lines.map((line) => `<p>${line}</p>`).join(''));
}

/** At rest, and every key held for a page to come has been typed. */
async function settledBurst(nb: OpenNotebook) {
  await heldKeysTyped(nb);
  await flowAtRest(nb, false);
}

describe('undo and redo over moved text in bursts', () => {
  it.each(BURST_SEEDS)(
    'gives back every word once and in place (burst seed %i)',
    async (seed) => {
      const rnd = seededRandom(seed);
      const nb = await filledNotebook();
      const start = await text(nb);
      const words = fixtureLines(start);

      for (let i = 0; i < BURST_ACTIONS; i++) {
        const roll = rnd();
        const spread = await nb.page.evaluate(() => window.__folioNotebookView!.spread());
        if (roll < 0.08) {
          const last = await nb.page.evaluate(() => Math.ceil(window.__folioNotebookView!.pages().length / 2) - 1);
          const to = Math.floor(rnd() * (last + 1));
          await nb.page.evaluate((k) => window.__folioNotebookView!.turnToSpread(k), to);
        } else if (roll < 0.12) {
          const spacing = SPACINGS[Math.floor(rnd() * SPACINGS.length)];
          if (process.env.FLOW_BURST_SPACING !== '0') await nb.page.evaluate(([id, s]) => window.__folioStore!.db.notebooks.update(id, { lineSpacing: s }), [nb.notebookId, spacing] as const);
        } else {
          const n = 2 * spread + 1 + (rnd() < 0.5 ? 0 : 1);
          const at = rnd();
          const key = rnd();
          if (!(await caretAtLineEndIfShown(nb, n, at))) continue;
          if (key < 0.55) {
            const word = wordFor(i, rnd);
            words.push(word);
            await nb.page.keyboard.type(` ${word}`);
          } else if (key < 0.65) {
            const lines = Array.from({ length: 2 + Math.floor(rnd() * 8) }, (_, l) => `q${i}y${l}z`);
            words.push(...lines);
            await pasteLines(nb, lines);
          } else if (key < 0.72) await nb.page.keyboard.press('Enter');
          else if (key < 0.76) await nb.page.keyboard.press('Backspace');
          else await nb.page.keyboard.press(key < 0.9 ? 'Control+z' : 'Control+Shift+z');
        }
        // Now and then the flow comes to rest, and no word is there twice.
        if (rnd() < 0.2) {
          await settledBurst(nb);
          expect(twice(await text(nb), words), `after action ${i}, burst seed ${seed}`).toEqual([]);
        }
      }
      await settledBurst(nb);
      await drain(nb, 'redo', seed, words);
      const tip = await text(nb);
      expect(twice(tip, words), `burst seed ${seed}`).toEqual([]);
      await drain(nb, 'undo', seed, words);
      expect(await text(nb), `undo-all, burst seed ${seed}`).toBe(start);
      await drain(nb, 'redo', seed, words);
      expect(await text(nb), `redo-all, burst seed ${seed}`).toBe(tip);
      await nb.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
      await expect.poll(() => nb.page.evaluate(() => window.__folioNotebookView!.savedMatches()), { timeout: 10_000 }).toBe(true);
      expect(nb.errors, `burst seed ${seed}`).toEqual([]);
      await nb.context.close();
    },
    600_000,
  );
});

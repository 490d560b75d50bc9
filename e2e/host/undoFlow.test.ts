import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { waitFor } from '../support/host';
import { hostForFile, loadPagesHarness } from '../support/hostPagesHarness';
import { seededRandom } from '../../web/test/seededRandom';

// Undo and redo over text that moved between pages, on the two-page harness
// in the host's own engine, as a user would: unique words typed with real
// keys after random words of both pages, Enter and Backspace now and then,
// Ctrl+Z and Ctrl+Shift+Z in between, the page after them kept off screen.
// Then undo until nothing is left gives back the text before the first
// step, and redo until nothing is left the text before the undos. The seed
// is printed with a failure (FLOW_SEED runs another one).

const hostPage = hostForFile();
let page: Page;
beforeAll(() => {
  page = hostPage();
});

const text = () => page.evaluate(() => window.pagesHarness!.text());

/**
 * The flow has come to rest: no page runs past its limit and the text of
 * all pages stays the same for a while.
 */
async function rest() {
  let last = '';
  await waitFor(async () => {
    const now = await text();
    const calm = now === last && (await page.evaluate(async () => (await window.pagesHarness!.violations()).length === 0));
    last = now;
    return calm;
  }, 'the flow at rest', 15_000);
}

/** Ctrl+Z, or Ctrl+Shift+Z: the harness sends them to the journal. */
async function undoKeys(step: 'undo' | 'redo') {
  await page.keyboard.down('Control');
  if (step === 'redo') await page.keyboard.down('Shift');
  await page.keyboard.press('z');
  if (step === 'redo') await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

async function drain(step: 'undo' | 'redo') {
  for (let n = 0; await page.evaluate((s) => window.pagesHarness!.journal[s](), step); n++) {
    if (n > 500) throw new Error(`${step} never ends`);
    await rest();
  }
  await rest();
}

describe('undo and redo over moved text in the host', () => {
  const seed = Number(process.env.FLOW_SEED ?? 7);
  it(`gives back every word in place (seed ${seed})`, async () => {
    const rnd = seededRandom(seed);
    const lines = (tag: string, n: number) => Array.from({ length: n }, (_, i) => `<p>${tag}${i} words</p>`).join('');
    await loadPagesHarness(page, (rows) => [lines('a', rows - 2), lines('b', rows - 3), '<p>third page</p>']);
    await rest();
    const start = await text();
    for (let i = 0; i < 40; i++) {
      const index = rnd() < 0.6 ? 0 : 1;
      const words = (await page.evaluate((n) => window.pagesHarness!.editorAt(n).getText(), index)).split(/\s+/).filter(Boolean);
      const after = words[Math.floor(rnd() * words.length)] ?? '';
      await page.evaluate((n, w) => window.pagesHarness!.caretAfter(n, w), index, after);
      const roll = rnd();
      if (roll < 0.65) await page.keyboard.type(` w${i}`);
      else if (roll < 0.75) await page.keyboard.press('Enter');
      else if (roll < 0.85) await page.keyboard.press('Backspace');
      else await undoKeys(roll < 0.93 ? 'undo' : 'redo');
      await rest();
    }
    // Keys held while the caret went with moved text come back, at the latest when the hold gives up.
    await waitFor(() => page.evaluate(() => !window.pagesHarness!.holding()), 'the held keys');
    await rest();
    await drain('redo');
    const tip = await text();
    await drain('undo');
    expect(await text(), `undo-all, seed ${seed}`).toBe(start);
    await drain('redo');
    expect(await text(), `redo-all, seed ${seed}`).toBe(tip);
  }, 240_000);
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, CDPSession } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openNotebook, type OpenNotebook } from '../support/notebookView';

// What turning pages leaves behind: every page shown once holds an editor, a
// flipper face and object URLs for its placed pictures; once the page is
// turned away none of them may stay reachable, or a long session in a big
// notebook grows with every turn.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const PAGES = 12;
const text = (n: number) => `<p>page ${n}: the quick brown fox jumps over the lazy dog.</p>`;
// A one-pixel PNG as a placed picture, so that each face and editor of the
// page makes an object URL.
const PIXEL =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

async function seedPictures(nb: OpenNotebook) {
  await nb.page.evaluate(async ([id, pixel]) => {
    const store = window.__folioStore!;
    const bytes = Uint8Array.from(atob(pixel), (c) => c.charCodeAt(0));
    const pages = (await store.loadPages(id)) as { id: string }[];
    for (const [i, p] of pages.entries()) {
      const blob = new Blob([bytes], { type: 'image/png' });
      const images = [{ id: `pic-${i}`, x: 40, y: 200, width: 60, height: 60, rotation: 0, blob }];
      await store.db.pages.update(p.id, { images });
    }
  }, [nb.notebookId, PIXEL] as const);
}

// Counts the object URLs made and not yet revoked, from before the app loads.
function countObjectUrls() {
  const live = new Set<string>();
  const make = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (obj: Blob | MediaSource) => {
    const url = make(obj);
    live.add(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => {
    live.delete(url);
    revoke(url);
  };
  (window as unknown as { __liveObjectUrls: () => number }).__liveObjectUrls = () => live.size;
}

const liveObjectUrls = (nb: OpenNotebook) =>
  nb.page.evaluate(() => (window as unknown as { __liveObjectUrls: () => number }).__liveObjectUrls());

// Weak references to the editors of the spread shown: they do not keep them.
const watchEditors = (nb: OpenNotebook, label: string) =>
  nb.page.evaluate((key) => {
    const v = window.__folioNotebookView!;
    const w = window as unknown as Record<string, WeakRef<object>[]>;
    w[key] = [...document.querySelectorAll('.spread .half .page')].map(
      (el) => new WeakRef(v.editor(el.getAttribute('data-page-id')!)!),
    );
  }, label);

const editorsCollected = async (nb: OpenNotebook, cdp: CDPSession, label: string) => {
  await cdp.send('HeapProfiler.collectGarbage');
  return nb.page.evaluate(
    (key) => (window as unknown as Record<string, WeakRef<object>[]>)[key].map((r) => r.deref() === undefined),
    label,
  );
};

async function turnTo(nb: OpenNotebook, k: number) {
  expect(await nb.page.evaluate((s) => window.__folioNotebookView!.turnToSpread(s), k)).toBe(true);
  await nb.spreadShown(k);
}

describe('turning pages', () => {
  it('lets go of the editors of pages turned away', async () => {
    const nb = await openNotebook(browser, { pages: Array.from({ length: PAGES }, (_, i) => text(i + 1)) });
    await seedPictures(nb);
    await nb.spreadShown(0);
    const cdp = await nb.context.newCDPSession(nb.page);
    await watchEditors(nb, 'first');
    // Typed text gives the page an undo history, which the journal keeps
    // past its editor.
    await nb.text(1).click();
    await nb.page.keyboard.type('kept');
    await turnTo(nb, 1);
    await watchEditors(nb, 'second');
    for (const k of [2, 3, 4]) await turnTo(nb, k);
    // The undo plugin caches the plugins of the last editor whose history it
    // read (one editor at most): typing here moves that onto a live one.
    await nb.text(9).click();
    await nb.page.keyboard.type('x');
    await expect.poll(() => editorsCollected(nb, cdp, 'first'), { timeout: 30_000 }).toEqual([true, true]);
    await expect.poll(() => editorsCollected(nb, cdp, 'second'), { timeout: 30_000 }).toEqual([true, true]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }, 180_000);

  it('revokes the object URLs of the pages and faces it no longer shows', async () => {
    const pages = Array.from({ length: PAGES }, (_, i) => text(i + 1));
    const nb = await openNotebook(browser, { pages }, { initScript: countObjectUrls });
    await seedPictures(nb);
    await nb.spreadShown(0);
    await expect.poll(() => nb.side('left').locator('img').count()).toBe(1);
    // Forth and back over every spread, twice: what stays made is what the
    // one spread on screen shows.
    expect(await liveObjectUrls(nb)).toBe(2);
    for (let round = 0; round < 2; round++) {
      for (let k = 1; k < PAGES / 2; k++) await turnTo(nb, k);
      for (let k = PAGES / 2 - 2; k >= 0; k--) await turnTo(nb, k);
    }
    await expect.poll(() => liveObjectUrls(nb)).toBe(2);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  }, 180_000);
});

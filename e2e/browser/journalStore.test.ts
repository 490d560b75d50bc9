import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';

// The undo journal's page-detail and object steps on the engine's own
// IndexedDB, through the test build's `window.__folioStore`.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

describe('the undo journal on the real engine', () => {
  it('undoes details and a move to the facing page newest first, a group in one step, and redoes in order', async () => {
    const page = await browser.newPage();
    const errors = collectErrors(page);
    await page.goto(appUrl('/'));
    await page.waitForFunction(() => '__folioStore' in window);
    const states = await page.evaluate(async () => {
      const store = (window as any).__folioStore;
      const { journal } = store;
      const restored: string[] = [];
      window.addEventListener('qh-meta-restored', (e) => restored.push((e as CustomEvent).detail.snap.title));
      const left = await store.insertPage('nb-journal');
      const right = await store.insertPage('nb-journal');
      const shape = store.makeShape('star', 1, 2, 30, 30, '#2a2a2a');
      const state = async () => {
        const [l, r] = await Promise.all([store.db.pages.get(left.id), store.db.pages.get(right.id)]);
        return `${l.title}|${l.shapes.length}|${r.title}|${r.shapes.length}`;
      };
      const seen: string[] = [];

      await store.updatePageMeta(left.id, { title: 'L' }, true);
      await store.modifyPageObjects(left.id, () => ({ shapes: [shape] }));
      await store.updateObjectsAcrossPages([
        { page: left, changes: { shapes: [] } },
        { page: right, changes: { shapes: [shape] } },
      ]);
      // A change made after the group's function has waited joins the group
      // only through `inGroup`: anything else saved meanwhile stays apart.
      await journal.runAsUndoGroup(async (inGroup: (work: () => Promise<unknown>) => Promise<unknown>) => {
        await store.updatePageMeta(right.id, { title: 'R' });
        await inGroup(() => store.updatePageMeta(left.id, { title: 'L2' }));
      });
      seen.push(await state());
      while (await journal.undoLatest()) seen.push(await state());
      while (await journal.redoLatest()) seen.push(await state());
      return { seen, restored, canUndo: journal.canUndoRedo('undo'), canRedo: journal.canUndoRedo('redo') };
    });
    expect(states.seen).toEqual([
      'L2|0|R|1',
      'L|0||1', // the group, both pages at once
      'L|1||0', // the move, both pages at once
      'L|0||0',
      '|0||0',
      'L|0||0',
      'L|1||0',
      'L|0||1',
      'L2|0|R|1',
    ]);
    expect(states.restored).toEqual(['L', '', '', 'L', 'R', 'L2']);
    expect([states.canUndo, states.canRedo]).toEqual([true, false]);
    expect(errors).toEqual([]);
    await page.close();
  });
});

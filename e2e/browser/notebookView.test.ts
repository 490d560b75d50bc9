import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openNotebook, type OpenNotebook } from '../support/notebookView';

// The open notebook through the root: the spread, page turns, the scale and
// the input that turns pages, in Debian's Chromium with its own IndexedDB.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);
const pageInfo = (nb: OpenNotebook) => nb.page.locator('.page-info');
const spreadPages = (nb: OpenNotebook) =>
  nb.page.evaluate(() => [...document.querySelectorAll('.spread .half .page .page-number')].map((e) => e.textContent));
const notebookRecord = (nb: OpenNotebook) =>
  nb.page.evaluate((id) => window.__folioStore!.db.notebooks.get(id), nb.notebookId) as Promise<{
    lastPage?: number;
    updatedAt: number;
  }>;

describe('the opening spread', () => {
  it.each([
    { pages: 10, lastPage: 7, shows: ['7', '8'] },
    { pages: 10, lastPage: 12, shows: ['1', '2'] },
    { pages: 10, lastPage: undefined, shows: ['1', '2'] },
  ])('$pages pages with lastPage $lastPage open on pages $shows', async ({ pages, lastPage, shows }) => {
    const nb = await openNotebook(browser, { pages: blank(pages), lastPage });
    await expect.poll(() => spreadPages(nb)).toEqual(shows);
    const before = await notebookRecord(nb);
    expect(before.lastPage).toBe(lastPage);
    await nb.context.close();
  });

  it('tops a notebook up to whole spreads: none gets two, three gets a fourth', async () => {
    const empty = await openNotebook(browser, { pages: [] });
    await empty.page.locator('.spread .page .ProseMirror').first().waitFor();
    await expect.poll(() => spreadPages(empty)).toEqual(['1', '2']);
    await empty.context.close();
    const odd = await openNotebook(browser, { pages: blank(3) });
    await expect(pageInfo(odd).textContent()).resolves.toBeDefined();
    await expect.poll(() => pageInfo(odd).textContent()).toBe('Page 1–2 / 4');
    expect(odd.errors).toEqual([]);
    await odd.context.close();
  });

  it('remembers the spread turned to in lastPage without touching updatedAt', async () => {
    const nb = await openNotebook(browser, { pages: blank(6) });
    const before = await notebookRecord(nb);
    await nb.page.getByRole('button', { name: 'Next →' }).click();
    await nb.spreadShown(1);
    await expect.poll(async () => (await notebookRecord(nb)).lastPage).toBe(3);
    expect((await notebookRecord(nb)).updatedAt).toBe(before.updatedAt);
    await nb.context.close();
  });
});

describe('page turns', () => {
  it('Next on the last spread adds two pages and shows them', async () => {
    const nb = await openNotebook(browser, { pages: blank(4), lastPage: 3 });
    await nb.spreadShown(1);
    // The flip shows read-only pages only. The editors are counted as the
    // flipper is put in, not after it shows: a slow test would otherwise see
    // the next spread's editors once the flip is over.
    const editableDuringFlip = nb.page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const observer = new MutationObserver(() => {
            if (!document.querySelector('.flipper.next')) return;
            observer.disconnect();
            resolve(document.querySelectorAll('.spread .ProseMirror[contenteditable="true"]').length);
          });
          observer.observe(document.body, { childList: true, subtree: true });
        }),
    );
    await nb.page.getByRole('button', { name: 'Next →' }).click();
    expect(await editableDuringFlip).toBe(0);
    await nb.spreadShown(2);
    expect(await pageInfo(nb).textContent()).toBe('Page 5–6 / 6');
    expect(await pageInfo(nb).getAttribute('title')).toBe('Spread 3 of 3');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('drops Previous on spread 0, a turn to the shown spread and a turn during a flip', async () => {
    const nb = await openNotebook(browser, { pages: blank(8) });
    const turned = await nb.page.evaluate(async () => {
      const v = window.__folioNotebookView!;
      const results = [await v.turnToSpread(-1), await v.turnToSpread(0)];
      const first = v.turnToSpread(1);
      results.push(await v.turnToSpread(2), await first);
      return results;
    });
    expect(turned).toEqual([false, false, false, true]);
    await nb.spreadShown(1);
    expect(await nb.page.locator('.corner-left').isDisabled()).toBe(false);
    await nb.context.close();
  });

  it('keeps the book where it is when the pages at the end cannot be added, and turns again afterwards', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nb.page.evaluate(() => {
      const w = window as unknown as { failAdds: boolean };
      w.failAdds = true;
      window.__folioStore!.db.pages.hook('creating', () => {
        if (w.failAdds) throw new Error('disk full');
      });
    });
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.turnToSpread(1))).toBe(false);
    expect(await nb.page.evaluate(() => [window.__folioNotebookView!.spread(), window.__folioNotebookView!.turning()])).toEqual([0, false]);
    await nb.page.evaluate(() => ((window as unknown as { failAdds: boolean }).failAdds = false));
    await nb.page.getByRole('button', { name: 'Next page' }).click();
    await nb.spreadShown(1);
    await nb.context.close();
  });

  it('with reduced motion shows the new spread 60 ms after the request, with no flipper', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) }, { clock: true, reduceMotion: true });
    await nb.page.clock.pauseAt(Date.now() + 60_000);
    await nb.page.evaluate(() => void window.__folioNotebookView!.turnToSpread(1));
    await nb.page.clock.runFor(50);
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.spread())).toBe(0);
    await nb.page.clock.runFor(20);
    await nb.page.clock.resume();
    await nb.spreadShown(1);
    expect(await nb.page.locator('.flipper').count()).toBe(0);
    await nb.context.close();
  });
});

describe('the scale', () => {
  it.each([
    { viewport: { width: 3000, height: 2000 }, scale: 1.2 },
    { viewport: { width: 300, height: 260 }, scale: 0.3 },
    { viewport: { width: 900, height: 900 }, scale: (900 - 40) / 1120 },
  ])('a window of $viewport.width × $viewport.height scales the book by $scale', async ({ viewport, scale }) => {
    const nb = await openNotebook(browser, { pages: blank(2) }, { viewport });
    const shown = await nb.page.evaluate(() => new DOMMatrix(getComputedStyle(document.querySelector('.book')!).transform).a);
    expect(shown).toBeCloseTo(scale, 3);
    await nb.context.close();
  });

  it('a stage of 1160 × 780 px gives scale 1', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nb.page.evaluate(() => {
      const stage = document.querySelector<HTMLElement>('.spread-stage')!;
      stage.style.flex = 'none';
      stage.style.width = '1160px';
      stage.style.height = '780px';
    });
    await expect
      .poll(() => nb.page.evaluate(() => new DOMMatrix(getComputedStyle(document.querySelector('.book')!).transform).a))
      .toBe(1);
    await nb.context.close();
  });
});

describe('input that turns pages', () => {
  it('ArrowRight moves the caret in text, turns once the focus is gone, and adds pages at the end', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.text(1).click();
    await nb.page.keyboard.press('ArrowRight');
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.spread())).toBe(0);
    await nb.page.locator('.page-info').click();
    await nb.page.keyboard.press('ArrowRight');
    await nb.spreadShown(1);
    await nb.page.keyboard.press('ArrowRight');
    await nb.spreadShown(2);
    expect(await pageInfo(nb).textContent()).toBe('Page 5–6 / 6');
    await nb.page.keyboard.press('ArrowLeft');
    await nb.spreadShown(1);
    await nb.context.close();
  });

  it('arrows on a toolbar button, in the emoji grid, on a placed shape or on a bottom-bar button stay there and do not turn', async () => {
    const shape = { id: 'sq', kind: 'star', x: 100, y: 200, width: 80, height: 60, color: '#2a2a2a', rotation: 0, wrap: false };
    const nb = await openNotebook(browser, { pages: blank(4), lastPage: 3, details: { 3: { shapes: [shape] } } });
    await nb.spreadShown(1);
    /** With `within`, the arrows move the focus inside that element (the emoji grid) instead of leaving it where it was. */
    const stays = async (focus: () => Promise<void>, label: string, within?: string) => {
      await focus();
      const focused = await nb.page.evaluate(() => document.activeElement?.outerHTML.slice(0, 60));
      for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowRight']) await nb.page.keyboard.press(key);
      // A turn would have begun at once: the key handler asks for it synchronously.
      expect({ label, turning: await nb.page.evaluate(() => window.__folioNotebookView!.turning()) }).toEqual({ label, turning: false });
      expect(await nb.page.evaluate(() => window.__folioNotebookView!.spread())).toBe(1);
      if (within) expect(await nb.page.evaluate((sel) => !!document.activeElement?.closest(sel), within)).toBe(true);
      else expect(await nb.page.evaluate(() => document.activeElement?.outerHTML.slice(0, 60))).toBe(focused);
    };
    const toolbar = nb.page.getByRole('toolbar', { name: 'Formatting' });
    await nb.text(3).click();
    await stays(() => toolbar.getByRole('button', { name: 'Bold', exact: true }).focus(), 'Bold');
    await toolbar.getByRole('button', { name: 'Insert emoji' }).click();
    await stays(() => nb.page.locator('.emoji-pop .emoji-grid button').first().focus(), 'emoji', '.emoji-pop .emoji-grid');
    await nb.page.keyboard.press('Escape');
    await stays(() => nb.page.getByRole('group', { name: 'Shape: star' }).focus(), 'shape');
    await nb.page.keyboard.press('Escape');
    await stays(() => nb.page.locator('.bottom-bar button').first().focus(), 'bottom bar');
    expect(await pageInfo(nb).textContent()).toBe('Page 3–4 / 4');
    await nb.page.evaluate(() => (document.activeElement as HTMLElement).blur());
    await nb.page.keyboard.press('ArrowLeft');
    await nb.spreadShown(0);
    await nb.context.close();
  });

  it('a sideways wheel turns once per 900 ms, and only when it is sideways enough', async () => {
    // Reduced motion: a turn is over long before the next wheel event.
    const nb = await openNotebook(browser, { pages: blank(12) }, { clock: true, reduceMotion: true });
    const spread = () => nb.page.evaluate(() => window.__folioNotebookView!.spread());
    const steps: [number, number, number, number][] = [
      // deltaX, deltaY, ms waited after it, spread then
      [80, 60, 1000, 0],
      [80, 40, 500, 1],
      [80, 40, 400, 1],
      [80, 40, 200, 2],
    ];
    for (const [dx, dy, wait, expected] of steps) {
      await nb.page.evaluate(
        ([x, y]) => document.querySelector('.spread-stage')!.dispatchEvent(new WheelEvent('wheel', { deltaX: x, deltaY: y, bubbles: true })),
        [dx, dy],
      );
      // The turn first counts the pages in the store, which the fake clock
      // does not wait for: step the clock a millisecond at a time until it
      // has shown, and count those steps into the wait, so that a slow store
      // neither moves the next wheel event later nor runs the clock past the
      // 900 ms while the test waits for it.
      let stepped = 0;
      await expect
        .poll(async () => {
          if ((await spread()) !== expected) {
            await nb.page.clock.runFor(1);
            stepped += 1;
          }
          return spread();
        }, { timeout: 20_000 })
        .toBe(expected);
      await nb.page.clock.runFor(Math.max(0, wait - stepped));
    }
    await nb.context.close();
  });

  it('a swipe on the paper turns; the same movement on the text selects instead', async () => {
    const nb = await openNotebook(browser, { pages: [...blank(3), '<p>some words to select on the fourth page</p>'] });
    const swipe = async (fromX: number, y: number) => {
      await nb.page.mouse.move(fromX, y);
      await nb.page.mouse.down();
      await nb.page.mouse.move(fromX - 50, y + 10, { steps: 3 });
      await nb.page.mouse.move(fromX - 100, y + 20, { steps: 3 });
      await nb.page.mouse.up();
    };
    const right = (await nb.side('right').boundingBox())!;
    await swipe(right.x + 100, right.y + 12);
    await nb.spreadShown(1);
    const text = (await nb.text(4).boundingBox())!;
    await swipe(text.x + 150, text.y + 10);
    // A swipe takes the view's lock for its turn within the release's own handler.
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.turning())).toBe(false);
    expect(await nb.page.evaluate(() => window.__folioNotebookView!.spread())).toBe(1);
    expect(await nb.page.evaluate(() => getSelection()?.toString().length)).toBeGreaterThan(0);
    await nb.context.close();
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import type { PenSettings } from '../../web/platform/AppContext';
import { launchBrowser } from '../support/browser';
import { openPagesHarness, type PagesHarnessPage } from '../support/pagesHarness';
import { stroke, touch, type Box, type SendCommand, type StrokeOptions } from '../support/pen';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

// A line across page 1 at y 100 from x 100 to 200: canvas row 200, and canvas
// column 300 crosses it.
const LINE: [number, number][] = [
  [100, 100],
  [150, 100],
  [200, 100],
];
const ON_LINE: [number, number] = [300, 200];
const OFF_LINE: [number, number] = [300, 260];
// An encoding waits for the engine's idle time, which a busy machine delays.
const POLL = { timeout: 15_000 };

interface InkHarness extends PagesHarnessPage {
  send: SendCommand;
  box: (index: number) => Promise<Box>;
  pen: (changes: Partial<PenSettings>) => Promise<void>;
  draw: (index: number, points?: [number, number][], options?: StrokeOptions) => Promise<void>;
  ink: (index: number, points?: [number, number][]) => ReturnType<NonNullable<Window['pagesHarness']>['storedInk']>;
  inkWrites: (index: number) => Promise<number>;
  saveState: () => Promise<string | null>;
  /** Writes failed so far while the harness fails them. */
  failedWrites: () => Promise<number>;
  /** Waits until page `index` holds `count` ink writes and nothing is saving. */
  saved: (index: number, count: number) => Promise<void>;
  undo: () => Promise<boolean>;
  redo: () => Promise<boolean>;
}

async function openInk(zoom = 1): Promise<InkHarness> {
  const h = await openPagesHarness(browser);
  const cdp = await h.context.newCDPSession(h.page);
  const send: SendCommand = (method, params) => cdp.send(method as never, params as never);
  if (zoom !== 1) await h.page.evaluate((z) => window.pagesHarness!.setZoom(z), zoom);
  const box = (index: number) =>
    h.pageEl(index).evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
  const inkWrites = (index: number) =>
    h.page.evaluate((id) => window.pagesHarness!.inkWrites.filter((w) => w.pageId === id).length, h.ids[index]);
  const saveState = () => h.page.getByTestId('save-state').textContent();
  const ink = (index: number, points: [number, number][] = []) =>
    h.page.evaluate(([id, p, column]) => window.pagesHarness!.storedInk(id, p, column), [
      h.ids[index],
      points,
      ON_LINE[0],
    ] as const);
  const harness: InkHarness = {
    ...h,
    send,
    box,
    pen: (changes) => h.page.evaluate((c) => window.pagesHarness!.setPen(c), changes),
    draw: async (index, points = LINE, options) => stroke(send, await box(index), points, options),
    ink,
    inkWrites,
    saveState,
    failedWrites: () => h.page.evaluate(() => window.pagesHarness!.failedWrites),
    saved: async (index, count) => {
      await expect.poll(() => inkWrites(index), POLL).toBe(count);
      await expect.poll(saveState, POLL).toBe('saved');
    },
    undo: () => h.page.evaluate(() => window.pagesHarness!.journal.undo()),
    redo: () => h.page.evaluate(() => window.pagesHarness!.journal.redo()),
  };
  await harness.pen({ tool: 'pen', size: 3 });
  return harness;
}

describe.each([1, 0.75])('ink at zoom %f', (zoom) => {
  it('stores a transparent PNG of 1120 by 1520 holding the stroke, also once all is erased', async () => {
    const h = await openInk(zoom);
    expect(await h.ink(0)).toBeNull();
    await h.draw(0, LINE, { pointerType: 'mouse' });
    await h.saved(0, 1);
    const drawn = (await h.ink(0, [ON_LINE, OFF_LINE]))!;
    expect([drawn.type, drawn.width, drawn.height]).toEqual(['image/png', 1120, 1520]);
    expect(drawn.alphas).toEqual([255, 0]);
    // A mouse draws the pen size in page pixels: 6 canvas pixels.
    expect(drawn.coverage).toBeCloseTo(6, 0);

    await h.pen({ tool: 'eraser', size: 12 });
    await h.draw(0, LINE, { pointerType: 'mouse' });
    await h.saved(0, 2);
    const erased = (await h.ink(0))!;
    expect([erased.type, erased.width, erased.height, erased.drawn]).toEqual(['image/png', 1120, 1520, 0]);
    expect(await h.ink(1)).toBeNull();
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('draws a stylus pressing fully 1.6 times as wide', async () => {
    const h = await openInk(zoom);
    await h.draw(1, LINE, { pointerType: 'pen', force: 1 });
    await h.saved(1, 1);
    expect((await h.ink(1))!.coverage).toBeCloseTo(9.6, 0);
    await h.context.close();
  });
});

describe('ink undo', () => {
  it('steps back 30 of 31 strokes and no further', async () => {
    const h = await openInk();
    for (let i = 0; i < 31; i++) {
      await h.draw(0, [
        [20 + i * 16, 400],
        [20 + i * 16, 420],
      ]);
    }
    await expect.poll(h.saveState, POLL).toBe('saved');
    const column = (i: number): [number, number] => [2 * (20 + i * 16), 820];
    expect((await h.ink(0, [column(0), column(30)]))!.alphas).toEqual([255, 255]);
    for (let i = 0; i < 30; i++) expect(await h.undo()).toBe(true);
    expect(await h.undo()).toBe(false);
    await expect.poll(h.saveState, POLL).toBe('saved');
    // What stays is the first stroke alone.
    expect((await h.ink(0, [column(0), column(1), column(30)]))!.alphas).toEqual([255, 0, 0]);
    await h.context.close();
  });

  it('empties redo with a new stroke', async () => {
    const h = await openInk();
    await h.draw(0);
    await h.saved(0, 1);
    expect(await h.undo()).toBe(true);
    await h.saved(0, 2);
    expect((await h.ink(0))!.drawn).toBe(0);
    await h.draw(0, [
      [300, 500],
      [320, 500],
    ]);
    await h.saved(0, 3);
    expect(await h.redo()).toBe(false);
    await expect.poll(h.saveState, POLL).toBe('saved');
    expect((await h.ink(0, [ON_LINE, [620, 1000]]))!.alphas).toEqual([0, 255]);
    await h.context.close();
  });

  it('undoes text and ink newest first across both pages', async () => {
    const h = await openInk();
    await h.pen({ tool: 'off' });
    await h.text(0).click();
    await h.page.keyboard.type('words');
    const storedText = () => h.page.evaluate(async (id) => (await window.pagesHarness!.read(id))!.contentHTML, h.ids[0]);
    await expect.poll(storedText, POLL).toBe('<p>words</p>');
    await h.pen({ tool: 'pen' });
    await h.draw(1);
    await h.saved(1, 1);
    expect(await h.undo()).toBe(true);
    await h.saved(1, 2);
    expect((await h.ink(1))!.drawn).toBe(0);
    expect(await h.text(0).textContent()).toBe('words');
    expect(await h.undo()).toBe(true);
    await expect.poll(() => h.text(0).textContent(), POLL).toBe('');
    expect(await h.redo()).toBe(true);
    await expect.poll(() => h.text(0).textContent(), POLL).toBe('words');
    expect(await h.redo()).toBe(true);
    await h.saved(1, 3);
    expect((await h.ink(1, [ON_LINE]))!.alphas).toEqual([255]);
    await h.context.close();
  });
});

describe('clearing a drawing', () => {
  it('clears only the active page, and nothing without one', async () => {
    const h = await openInk();
    await h.draw(0);
    await h.draw(1);
    await h.saved(0, 1);
    await h.saved(1, 1);
    // The last stroke made page 2 the active page.
    await h.page.evaluate(() => window.pagesHarness!.clearInk());
    await h.saved(1, 2);
    expect((await h.ink(1))!.drawn).toBe(0);
    expect((await h.ink(0, [ON_LINE]))!.alphas).toEqual([255]);
    // Undo brings the cleared drawing back.
    expect(await h.undo()).toBe(true);
    await h.saved(1, 3);
    expect((await h.ink(1, [ON_LINE]))!.alphas).toEqual([255]);

    await h.page.evaluate(() => {
      window.pagesHarness!.setActivePage(null);
      window.pagesHarness!.clearInk();
    });
    // A layer mounted after the request does not clear either.
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, true));
    await h.pageEl(0).locator('canvas.ink-layer').waitFor();
    await h.page.evaluate((id) => window.pagesHarness!.setActivePage(id), h.ids[0]);
    await h.page.waitForTimeout(200);
    expect(await h.inkWrites(0)).toBe(1);
    expect(await h.inkWrites(1)).toBe(3);
    await h.context.close();
  });
});

describe('saving a drawing', () => {
  it('takes no stroke before the stored drawing has loaded', async () => {
    const h = await openInk();
    await h.draw(0);
    await h.saved(0, 1);
    // The next load of a picture waits until the test lets it go.
    await h.page.evaluate(() => {
      const decode = HTMLImageElement.prototype.decode;
      const w = window as unknown as { releaseDecode?: () => void };
      HTMLImageElement.prototype.decode = function (this: HTMLImageElement) {
        HTMLImageElement.prototype.decode = decode;
        return new Promise<void>((resolve) => (w.releaseDecode = resolve)).then(() => decode.call(this));
      };
      window.pagesHarness!.setMounted(0, false);
    });
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, true));
    await h.page.waitForFunction(() => 'releaseDecode' in window);
    await h.draw(0, [
      [300, 500],
      [320, 500],
    ]);
    await h.page.evaluate(() => (window as unknown as { releaseDecode: () => void }).releaseDecode());
    await h.page.waitForTimeout(200);
    expect(await h.inkWrites(0)).toBe(1);
    // Once loaded, a stroke saves the old drawing with it.
    await h.draw(0, [
      [300, 500],
      [320, 500],
    ]);
    await h.saved(0, 2);
    expect((await h.ink(0, [ON_LINE, [620, 1000]]))!.alphas).toEqual([255, 255]);
    await h.context.close();
  });

  it('never lets a slow encoding overwrite a later save', async () => {
    const h = await openInk();
    await h.page.evaluate(() => {
      const toBlob = HTMLCanvasElement.prototype.toBlob;
      HTMLCanvasElement.prototype.toBlob = function (this: HTMLCanvasElement, ...args: Parameters<typeof toBlob>) {
        HTMLCanvasElement.prototype.toBlob = toBlob;
        const [callback, ...rest] = args;
        toBlob.call(this, (blob) => setTimeout(() => callback(blob), 600), ...rest);
      };
    });
    await h.draw(0);
    await h.draw(0, [
      [300, 500],
      [320, 500],
    ]);
    // The save state counts the second stroke's save from its request on.
    expect(await h.saveState()).toBe('saving');
    await h.saved(0, 2);
    expect((await h.ink(0, [ON_LINE, [620, 1000]]))!.alphas).toEqual([255, 255]);
    await h.context.close();
  });

  it.each([
    ['closing the page', (h: InkHarness) => h.page.evaluate(() => window.pagesHarness!.setMounted(0, false))],
    ['nothing else', async () => {}],
  ])('keeps a stroke when followed at once by %s', async (_name, act) => {
    const h = await openInk();
    await h.draw(0);
    await act(h);
    await h.saved(0, 1);
    expect((await h.ink(0, [ON_LINE]))!.alphas).toEqual([255]);
    await h.context.close();
  });

  it('ends a stroke whose pointer capture is lost', async () => {
    const h = await openInk();
    await h.page.evaluate(() =>
      addEventListener('pointerdown', (e) => ((window as unknown as { pointer: number }).pointer = e.pointerId), true),
    );
    const at = { x: (await h.box(0)).left + 100, y: (await h.box(0)).top + 100 };
    await h.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at, button: 'left', buttons: 1, clickCount: 1, pointerType: 'pen', force: 0.5 });
    await h.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: at.x + 100, y: at.y, button: 'left', buttons: 1, pointerType: 'pen', force: 0.5 });
    await h.pageEl(0)
      .locator('canvas.ink-layer')
      .evaluate((canvas) => canvas.releasePointerCapture((window as unknown as { pointer: number }).pointer));
    // The engine reports the loss with the next pointer event; the pen is
    // still down, and the stroke has ended and saved.
    await h.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: at.x + 100, y: at.y + 100, button: 'left', buttons: 1, pointerType: 'pen', force: 0.5 });
    await h.saved(0, 1);
    // Nothing was drawn after the loss.
    expect((await h.ink(0, [ON_LINE, [400, 300]]))!.alphas).toEqual([255, 0]);
    await h.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: at.x + 100, y: at.y, button: 'left', buttons: 0, clickCount: 1, pointerType: 'pen' });
    await h.context.close();
  });

  it('keeps a failed drawing pending and writes it on a flush and after a delay', async () => {
    const h = await openInk();
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    await h.draw(0);
    await expect.poll(h.failedWrites, POLL).toBeGreaterThan(0);
    expect(await h.saveState()).toBe('saving');
    expect(await h.ink(0)).toBeNull();
    await h.page.evaluate(() => {
      window.pagesHarness!.failWrites = false;
      window.dispatchEvent(new Event('notebook-flush'));
    });
    await h.saved(0, 1);
    expect((await h.ink(0, [ON_LINE]))!.alphas).toEqual([255]);

    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    const failed = await h.failedWrites();
    await h.draw(0, [
      [300, 500],
      [320, 500],
    ]);
    await expect.poll(h.failedWrites, POLL).toBeGreaterThan(failed);
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = false));
    // The retry two seconds after the failure.
    await h.saved(0, 2);
    expect((await h.ink(0, [ON_LINE, [620, 1000]]))!.alphas).toEqual([255, 255]);
    expect(h.errors.filter((e) => !e.includes('Harness write failure'))).toEqual([]);
    await h.context.close();
  });
});

describe('the eraser under a finger', () => {
  it('shows a ring as wide as the eraser on screen while touching', async () => {
    const h = await openInk(0.75);
    await h.pen({ tool: 'eraser', size: 5 });
    const ring = h.pageEl(0).locator('.eraser-indicator');
    expect(await ring.getAttribute('aria-hidden')).toBe('true');
    await touch(h.send, await h.box(0), [
      [100, 100],
      [120, 110],
    ], false);
    const shown = () =>
      ring.evaluate((el) => ({ width: el.getBoundingClientRect().width, opacity: getComputedStyle(el).opacity }));
    await expect.poll(async () => (await shown()).opacity, POLL).toBe('1');
    expect((await shown()).width).toBeCloseTo(15, 1);
    await h.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await expect.poll(async () => (await shown()).opacity, POLL).toBe('0');
    await h.context.close();
  });
});

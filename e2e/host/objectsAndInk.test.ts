import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { APP_ORIGIN, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';
import { stroke, type Box, type SendCommand } from '../support/pen';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

async function openHarness(page: Page) {
  await page.goto(`${APP_ORIGIN}/?pages-harness`);
  await waitFor(() => page.evaluate(() => window.pagesHarness?.pageIds.length === 2), 'the harness');
  const ids = await page.evaluate(() => window.pagesHarness!.pageIds);
  await page.waitForSelector(`.page[data-page-id="${ids[1]}"] canvas.ink-layer`);
  const box = (index: number) =>
    page.$eval(`.page[data-page-id="${ids[index]}"]`, (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height } as Box;
    });
  return { ids, box };
}

const storedInk = (page: Page, id: string, points: [number, number][]) =>
  page.evaluate((pageId, p) => window.pagesHarness!.storedInk(pageId, p), id, points);

describe('pictures, shapes and ink on the host engine', () => {
  it('draws with a pen, keeps a stroke made just before the window closes, and drags a shape', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      let page = host.page!;
      const { ids, box } = await openHarness(page);
      const cdp = await page.createCDPSession();
      const send: SendCommand = (method, params) => cdp.send(method as never, params as never);
      await page.evaluate(() => window.pagesHarness!.setPen({ tool: 'pen', size: 3 }));
      await stroke(send, await box(0), [
        [100, 100],
        [150, 100],
        [200, 100],
      ]);
      await waitFor(async () => (await storedInk(page, ids[0], [[300, 200]]))?.alphas[0] === 255, 'the stored stroke');
      const first = (await storedInk(page, ids[0], []))!;
      expect([first.type, first.width, first.height]).toEqual(['image/png', 1120, 1520]);

      // A second stroke, and the window closes at once.
      await stroke(send, await box(0), [
        [100, 300],
        [200, 300],
      ]);
      expect(await host.close()).toBe(0);
      host = await launchHost({ home, display });
      page = host.page!;
      await openHarness(page);
      expect((await storedInk(page, ids[0], [[300, 200], [300, 600], [300, 700]]))!.alphas).toEqual([255, 255, 0]);

      // A shape dragged with the pen off on the new harness's pages.
      const fresh = await page.evaluate(() => window.pagesHarness!.pageIds);
      const shape = { id: 's1', kind: 'rectangle', x: 100, y: 300, width: 80, height: 60, color: '#2a2a2a', rotation: 0, wrap: false };
      await page.evaluate((id, s) => window.pagesHarness!.update(id, { shapes: [s as never] }), fresh[0], shape);
      await page.waitForSelector('.placed-shape');
      const b = await page.$eval(`.page[data-page-id="${fresh[0]}"]`, (el) => el.getBoundingClientRect().toJSON());
      await page.mouse.move(b.left + 140, b.top + 330);
      await page.mouse.down();
      await page.mouse.move(b.left + 190, b.top + 350, { steps: 4 });
      await page.mouse.move(b.left + 240, b.top + 370, { steps: 4 });
      await page.mouse.up();
      await waitFor(
        async () => (await page.evaluate((id) => window.pagesHarness!.read(id), fresh[0]))?.shapes[0]?.x === 200,
        'the moved shape',
      );
      expect((await page.evaluate((id) => window.pagesHarness!.read(id), fresh[0]))!.shapes[0]).toMatchObject({ x: 200, y: 340 });
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

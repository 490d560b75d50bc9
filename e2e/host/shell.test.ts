import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import {
  APP_ORIGIN,
  launchHost,
  makeHome,
  removeHome,
  runCopy,
  startDisplay,
  waitFor,
  withHost,
  type Display,
  type HostSession,
} from '../support/host';

const NOTICE = 'That notebook is not on this computer (it may have been deleted or not restored yet).';

interface StoreHook {
  createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<{ id: string }>;
  trashNotebook(id: string): Promise<void>;
  db: { notebooks: { get(id: string): Promise<{ lastOpenedAt?: number } | undefined> } };
}

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

/** A host started with `args`, once its first screen or notice shows. */
function withShownHost(args: string[], run: (host: HostSession, home: string) => Promise<void>) {
  return withHost({ display, args }, async (host, home) => {
    await host.page!.waitForSelector('[data-testid="home-screen"], [data-testid="cover-screen"], .notice-bar');
    await run(host, home);
  });
}

/** Makes a notebook through the store that test builds expose; optionally trashed. */
function makeNotebook(page: Page, trashed: boolean) {
  return page.evaluate(async (toTrash) => {
    const store = (window as unknown as { __folioStore: StoreHook }).__folioStore;
    const notebook = await store.createNotebook('Linked', '', '2026-01-01', 'classic');
    if (toTrash) await store.trashNotebook(notebook.id);
    return notebook.id;
  }, trashed);
}

async function expectNoticeThenDismiss(page: Page) {
  const text = await waitFor(
    () => page.evaluate(() => document.querySelector('.notice-bar[role="status"]')?.textContent),
    'the notice bar',
  );
  expect(text).toBe(`${NOTICE} Dismiss`);
  expect(await page.$('[data-testid="home-screen"]')).not.toBeNull();
  await page.click('.notice-bar .link-btn');
  await waitFor(() => page.evaluate(() => document.querySelector('.notice-bar') === null), 'the notice to go');
}

describe('deep links in the desktop host', () => {
  it('a start-up link to a missing notebook shows the notice until dismissed', async () => {
    await withShownHost(['folioverse://open/no-such-notebook'], async (host) => {
      await expectNoticeThenDismiss(host.page!);
    });
  });

  it('a second launch linking to a trashed notebook shows the notice and keeps the route', async () => {
    await withShownHost([], async (host, home) => {
      const page = host.page!;
      await page.waitForSelector('[data-testid="home-screen"]');
      const id = await makeNotebook(page, true);
      const copy = await runCopy({ home, display, args: [`folioverse://open/${id}`] });
      expect(copy.code).toBe(0);
      await expectNoticeThenDismiss(page);
    });
  });

  it('a second launch linking to a notebook opens its cover and marks it opened', async () => {
    await withShownHost([], async (host, home) => {
      const page = host.page!;
      await page.waitForSelector('[data-testid="home-screen"]');
      const id = await makeNotebook(page, false);
      const copy = await runCopy({ home, display, args: [`folioverse://open/${id}?from=shortcut`] });
      expect(copy.code).toBe(0);
      await page.waitForSelector(`[data-testid="cover-screen"][data-notebook-id="${id}"]`);
      const opened = await waitFor(
        () =>
          page.evaluate(
            async (nid) =>
              (await (window as unknown as { __folioStore: StoreHook }).__folioStore.db.notebooks.get(nid))
                ?.lastOpenedAt,
            id,
          ),
        'the notebook to be marked opened',
      );
      expect(opened).toBeGreaterThan(0);
      expect(await page.$('.notice-bar')).toBeNull();

      // From the open notebook, a link to the same notebook leads back to its cover.
      await page.click('[data-testid="cover-screen"] .cover-open');
      await page.waitForSelector('main.notebook-stage');
      await page.waitForFunction(
        (nid) => (window as unknown as { __folioNotebookView?: { notebookId: string } }).__folioNotebookView?.notebookId === nid,
        {},
        id,
      );
      await runCopy({ home, display, args: [`folioverse://open/${id}`] });
      await page.waitForSelector(`[data-testid="cover-screen"][data-notebook-id="${id}"]`);
    });
  });

  it('a start-up link to a notebook opens its cover', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      await host.page!.waitForSelector('[data-testid="home-screen"]');
      const id = await makeNotebook(host.page!, false);
      expect(await host.close()).toBe(0);
      host = await launchHost({ home, display, args: [`folioverse://open/${id}`] });
      await host.page!.waitForSelector(`[data-testid="cover-screen"][data-notebook-id="${id}"]`);
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

/** The window's full-screen state as the page's shell services report it. */
const isFullScreen = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as { __folioTest: { shell: { isFullScreen(): Promise<boolean> } } }).__folioTest.shell.isFullScreen(),
  );

describe('full screen in the desktop host', () => {
  it('F11 puts the window into full screen and takes it out again', async () => {
    await withShownHost([], async (host) => {
      const page = host.page!;
      const state = () => isFullScreen(page);
      expect(await state()).toBe(false);
      await page.keyboard.press('F11');
      await waitFor(state, 'full screen');
      await page.waitForSelector('.fs-bar[role="toolbar"]');
      await page.keyboard.press('F11');
      await waitFor(async () => !(await state()), 'leaving full screen');
      await waitFor(() => page.evaluate(() => document.querySelector('.fs-bar') === null), 'the bar to go');
    });
  });

  it('hides the menu bar in full screen, giving its room to the page, and brings it back on leaving', async () => {
    await withShownHost([], async (host) => {
      const page = host.page!;
      const full = () => isFullScreen(page);
      const height = () => page.evaluate(() => innerHeight);
      // No window manager here: the window keeps its size, and only the menu
      // bar's going changes the page's height.
      const before = await height();
      await page.keyboard.press('F11');
      await waitFor(full, 'full screen');
      await waitFor(async () => (await height()) > before, 'the page to take the menu bar\'s room');
      await page.keyboard.press('F11');
      await waitFor(async () => !(await full()), 'leaving full screen');
      await waitFor(async () => (await height()) === before, 'the menu bar back above the page');
    });
  });
});

describe('closing the window', () => {
  it('waits for the text a page saves on notebook-flush', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await page.goto(`${APP_ORIGIN}/?harness`);
      await page.waitForSelector('[data-testid="shell-harness"]');
      await page.type('textarea[aria-label="Harness text"]', 'Written just before closing');
      expect(await host.close()).toBe(0);

      host = await launchHost({ home, display });
      const kept = await host.page!.evaluate(
        () =>
          new Promise((resolve, reject) => {
            const open = indexedDB.open('shell-harness', 1);
            open.onupgradeneeded = () => open.result.createObjectStore('texts');
            open.onsuccess = () => {
              const get = open.result.transaction('texts').objectStore('texts').get('text');
              get.onsuccess = () => resolve(get.result);
              get.onerror = () => reject(get.error);
            };
            open.onerror = () => reject(open.error);
          }),
      );
      expect(kept).toBe('Written just before closing');
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer, { type Page } from 'puppeteer-core';
import { describe, expect, it } from 'vitest';
import type { TestHooks } from '../../web/app/testHooks';
import {
  activeWindowTitle,
  copiesWithHome,
  launchHost,
  makeHome,
  removeHome,
  runCopy,
  visibleWindowsOf,
  waitFor,
  windowGeometry,
  windowTitles,
  withHost,
  xdotool,
  type Display,
} from '../support/host';
import { useDisplayWithWindowManager } from '../support/hostDisplay';

type TestWindow = typeof globalThis & { __folioTest: TestHooks; __urls: string[][] };

const TITLE = 'Quillhaven: Folioverse';
const APP_ID = 'com.quillhaven.folioverse';

let display: Display;
useDisplayWithWindowManager((started) => (display = started));

async function hooksReady(page: Page) {
  await waitFor(() => page.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
  // The app root registers its own close handler as it mounts; a test's
  // handler must come after it, not be replaced by it.
  await page.waitForSelector('[data-testid="home-screen"]');
}

/** Collects every new-URL event in the page. */
async function recordNewUrls(page: Page) {
  await hooksReady(page);
  await page.evaluate(async () => {
    const w = globalThis as TestWindow;
    w.__urls = [];
    await w.__folioTest.shell.onOpenUrl((urls) => w.__urls.push(urls));
  });
}

const recordedUrls = (page: Page) => page.evaluate(() => (globalThis as TestWindow).__urls);

/** A text field whose text is saved only when the host asks before closing. */
const saveOnFlush = (page: Page, settles: boolean) =>
  page.evaluate((settles: boolean) => {
    const area = document.createElement('textarea');
    area.id = 'e2e-text';
    document.body.append(area);
    // A save that only happens when the host asks before closing, and that
    // takes a while, as a real pending save does.
    (globalThis as TestWindow).__folioTest.shell.setCloseHandler(async () => {
      await new Promise((r) => setTimeout(r, 300));
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        const open = indexedDB.open('e2e-flush', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('texts');
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      await new Promise<void>((resolve, reject) => {
        const tx = db.transaction('texts', 'readwrite');
        tx.objectStore('texts').put(area.value, 'typed');
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
      db.close();
      if (!settles) await new Promise(() => undefined);
    });
  }, settles);

const readSaved = (page: Page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('e2e-flush', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('texts');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('texts').objectStore('texts').get('typed');
          get.onsuccess = () => resolve(get.result ?? null);
          get.onerror = () => reject(get.error);
        };
      }),
  );

describe('single instance and deep links', () => {
  it('hands a second launch over: exit 0, the window comes forward, a lone deep link reaches the page', async () => {
    await withHost({ display, args: ['folioverse://open/start-id'], exitCode: 0 }, async (host, home) => {
      const page = host.page!;
      await recordNewUrls(page);
      expect(await page.evaluate(() => (globalThis as TestWindow).__folioTest.shell.getCurrentDeepLinks())).toEqual([
        'folioverse://open/start-id',
      ]);

      // Another window takes the focus first.
      const other = spawn('xmessage', ['-title', 'other', 'other window'], {
        env: { ...process.env, DISPLAY: display.name },
        stdio: 'ignore',
      });
      try {
        await waitFor(() => Promise.resolve(activeWindowTitle(display) === 'other'), 'the other window to take focus');
        const second = await runCopy({ home, display, args: ['folioverse://open/x'] });
        expect(second.code).toBe(0);
        await waitFor(() => Promise.resolve(activeWindowTitle(display) === TITLE), 'the app window to take focus');
      } finally {
        other.kill('SIGTERM');
      }
      await waitFor(async () => (await recordedUrls(page)).length > 0, 'the new-URL event');

      // Neither two arguments, another scheme nor no argument is a deep link.
      for (const args of [['folioverse://open/a', 'folioverse://open/b'], ['https://example.com/x'], []]) {
        expect((await runCopy({ home, display, args })).code).toBe(0);
      }
      // A last launch with a link shows that the ones before delivered nothing.
      expect((await runCopy({ home, display, args: ['folioverse://open/last'] })).code).toBe(0);
      await waitFor(async () => (await recordedUrls(page)).length > 1, 'the last new-URL event');
      expect(await recordedUrls(page)).toEqual([['folioverse://open/x'], ['folioverse://open/last']]);
      expect(await page.evaluate(() => (globalThis as TestWindow).__folioTest.shell.getCurrentDeepLinks())).toEqual([
        'folioverse://open/last',
      ]);
      expect(host.process.exitCode).toBeNull();
    });
  });

  it('starts over a socket left by a crash, and gives up with code 1 and a message box on a copy that does not answer', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    host.process.kill('SIGKILL');
    await host.exited;
    expect(existsSync(join(home, 'runtime', `${APP_ID}.instance`))).toBe(true);

    host = await launchHost({ home, display });
    let second: Awaited<ReturnType<typeof launchHost>> | undefined;
    try {
      host.process.kill('SIGSTOP');
      second = await launchHost({ home, display, connect: false });
      const copy = second;
      // Started from a launcher, there is no terminal: the sentence must be
      // shown on the screen too, and the copy ends only once it is read.
      const [box] = await waitFor(() => {
        const ids = copy.process.exitCode === null ? visibleWindowsOf(display, copy.process.pid!) : [];
        return Promise.resolve(ids.length > 0 && ids);
      }, 'the message box', 60_000);
      // The line on standard error may reach us a moment after the box shows.
      const sentence = `${TITLE} is already running but does not answer; close it and try again.\n`;
      await waitFor(() => Promise.resolve(copy.output().includes(sentence)), 'the sentence on standard error');
      expect(xdotool(display, ['getwindowname', box])).toBe(TITLE);
      expect(copy.process.exitCode).toBeNull();
      xdotool(display, ['windowactivate', '--sync', box]);
      xdotool(display, ['key', '--clearmodifiers', 'Return']);
      expect(await copy.exited).toBe(1);
    } finally {
      if (second && second.process.exitCode === null) second.process.kill('SIGKILL');
      host.process.kill('SIGCONT');
      await host.close();
      removeHome(home);
    }
  });
});

describe('window state', () => {
  const stateFile = (home: string) => join(home, '.config', APP_ID, '.window-state.json');
  const writeState = (home: string, text: string) => {
    mkdirSync(join(home, '.config', APP_ID), { recursive: true });
    writeFileSync(stateFile(home), text);
  };
  const readState = (home: string) => JSON.parse(readFileSync(stateFile(home), 'utf8')).main;

  it('restores size, place and maximized state after a restart, never full screen', async () => {
    const home = makeHome();
    try {
      writeState(home, JSON.stringify({ main: { x: 120, y: 90, width: 1000, height: 700, maximized: false } }));
      let host = await launchHost({ home, display });
      expect(windowGeometry(display, TITLE)).toMatchObject({ width: 1000, height: 700 });
      // Closed in full screen: the next start opens a normal window.
      await hooksReady(host.page!);
      await host.page!.evaluate(() => (globalThis as TestWindow).__folioTest.shell.setFullScreen(true));
      expect(await host.close()).toBe(0);
      expect(readState(home)).toMatchObject({ width: 1000, height: 700, maximized: false });

      host = await launchHost({ home, display });
      await hooksReady(host.page!);
      expect(await host.page!.evaluate(() => (globalThis as TestWindow).__folioTest.shell.isFullScreen())).toBe(false);
      expect(windowGeometry(display, TITLE)).toMatchObject({ width: 1000, height: 700 });
      expect(await host.close()).toBe(0);

      writeState(home, JSON.stringify({ main: { ...readState(home), maximized: true } }));
      host = await launchHost({ home, display });
      await waitFor(() => Promise.resolve(windowGeometry(display, TITLE).width >= 1500), 'the window to be maximized');
      expect(await host.close()).toBe(0);
      expect(readState(home)).toMatchObject({ width: 1000, height: 700, maximized: true });
    } finally {
      removeHome(home);
    }
  });

  it.each([
    ['a corrupt file', '{"main": {"x": 1'],
    ['a place off every screen', JSON.stringify({ main: { x: 9000, y: 90, width: 1000, height: 700, maximized: false } })],
  ])('opens at the default size over %s', async (_, text) => {
    const home = makeHome();
    try {
      writeState(home, text);
      const host = await launchHost({ home, display });
      expect(windowGeometry(display, TITLE)).toMatchObject({ width: 1360, height: 900 });
      expect(await host.close()).toBe(0);
      expect(readState(home)).toMatchObject({ width: 1360, height: 900, maximized: false });
    } finally {
      removeHome(home);
    }
  });

  it.each([
    ['far too wide', { x: 0, y: 0, width: 1048576, height: 900 }, { width: 1600, height: 900 }],
    ['far too large', { x: 0, y: 0, width: 16384, height: 16384 }, { width: 1600, height: 1000 }],
  ])('opens a window of the screen\'s size over a saved size %s', async (_, saved, expected) => {
    const home = makeHome();
    try {
      writeState(home, JSON.stringify({ main: { ...saved, maximized: false } }));
      const host = await launchHost({ home, display });
      await hooksReady(host.page!);
      expect(windowGeometry(display, TITLE)).toMatchObject(expected);
      // The engine used to crash within two seconds of such a start.
      await new Promise((r) => setTimeout(r, 2500));
      expect(await host.page!.evaluate(() => document.readyState)).toBe('complete');
      expect(host.process.exitCode).toBeNull();
      expect(await host.close()).toBe(0);
    } finally {
      removeHome(home);
    }
  });
});

describe('closing', () => {
  it.each([
    ['settles', true],
    ['never settles', false],
  ])('writes text typed just before closing; a handler that %s still lets the window close', async (_, settles) => {
    const home = makeHome();
    try {
      let host = await launchHost({ home, display });
      await hooksReady(host.page!);
      await saveOnFlush(host.page!, settles);
      await host.page!.type('#e2e-text', 'last words');
      expect(await host.close()).toBe(0);

      host = await launchHost({ home, display });
      expect(await readSaved(host.page!)).toBe('last words');
      expect(await host.close()).toBe(0);
    } finally {
      removeHome(home);
    }
  });
});

describe('restart', () => {
  it('starts the program again, which then answers later launches itself', async () => {
    const home = makeHome();
    const first = await launchHost({ home, display });
    let restarted: number | undefined;
    try {
      await hooksReady(first.page!);
      await saveOnFlush(first.page!, true);
      await first.page!.type('#e2e-text', 'before the update');
      await first.page!.evaluate(() => void (globalThis as TestWindow).__folioTest.shell.restart());
      expect(await first.exited).toBe(0);
      restarted = await waitFor(() => Promise.resolve(copiesWithHome(home)[0]), 'the restarted copy');
      expect(restarted).not.toBe(first.process.pid);
      await waitFor(() => Promise.resolve(windowTitles(display).includes(TITLE)), 'its window');

      // It inherited the DevTools setting, not the old copy's port.
      const browser = await waitFor(
        () => puppeteer.connect({ browserURL: `http://127.0.0.1:${first.port}`, defaultViewport: null }),
        'the DevTools of the restarted copy',
      );
      const page = await waitFor(
        async () => (await browser.pages()).find((p) => p.url().startsWith('quillhaven://app')),
        'its page',
      );
      expect(await waitFor(() => readSaved(page), 'the saved text')).toBe('before the update');
      await browser.disconnect();

      // The new copy took over the single-instance socket: a later launch
      // hands over to it.
      expect((await runCopy({ home, display })).code).toBe(0);
      expect(copiesWithHome(home)).toEqual([restarted]);
    } finally {
      if (restarted) process.kill(restarted, 'SIGTERM');
      await waitFor(() => Promise.resolve(copiesWithHome(home).length === 0), 'the restarted copy to end');
      removeHome(home);
    }
  });
});

import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createHash } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { TestHooks } from '../../web/app/testHooks';
import type { Page } from 'puppeteer-core';
import {
  evaluateUnattached,
  makeHome,
  startDisplay,
  waitFor,
  windowTitles,
  withHost,
  type Display,
} from '../support/host';

// What the host installs on the page (see src/shell/resources/hostbridge.js).
interface Bridge {
  invoke(name: string, args: unknown, headers: Record<string, string> | null): Promise<unknown>;
  shell(name: string, args: Record<string, unknown>): Promise<unknown>;
}
type TestWindow = typeof globalThis & { __folioHost: Bridge; __folioTest: TestHooks };

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

/** The page side of the bridge, once the test build's hooks have loaded. */
async function hooksReady(page: Page) {
  await waitFor(() => page.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
}

describe('host commands over the bridge', () => {
  it('answers JSON results and the dispatch layer texts', async () => {
    await withHost({ display }, async (host) => {
      await hooksReady(host.page!);
      const answers = await host.page!.evaluate(async () => {
        const bridge = (globalThis as TestWindow).__folioHost;
        const settle = (p: Promise<unknown>) =>
          p.then(
            (ok) => ({ ok }),
            (error: unknown) => ({ error }),
          );
        return Promise.all([
          // Read by the page at module load: the bridge was there before it.
          { ok: (globalThis as TestWindow).__folioTest.host.isDesktop },
          settle(bridge.invoke('folder_bookmark_create', { path: '/home/a' }, null)),
          settle(bridge.invoke('folder_bookmark_open', { bookmark: '' }, null)),
          settle(bridge.invoke('Folder_Bookmark_Open', { bookmark: '' }, null)),
          settle(bridge.invoke('folder_bookmark_open', {}, null)),
          settle(bridge.invoke('folder_bookmark_create', { path: 7 }, null)),
          settle(bridge.invoke('test_raw_body', { bytes: [1, 2] }, null)),
        ]);
      });
      expect(answers).toEqual([
        { ok: true },
        { ok: '' },
        { ok: null },
        { error: 'Command Folder_Bookmark_Open not found' },
        {
          error:
            'invalid args `bookmark` for command `folder_bookmark_open`: command folder_bookmark_open missing required key bookmark',
        },
        {
          error:
            'invalid args `path` for command `folder_bookmark_create`: invalid type: integer `7`, expected a string',
        },
        { error: 'Expected raw file bytes' },
      ]);
    });
  });

  it('carries raw bodies whole, with percent-encoded headers, through the page-side invoke', async () => {
    await withHost({ display }, async (host) => {
      // Every byte value, over several pieces, plus a ragged end.
      const size = 3 * 1024 * 1024 + 17;
      const bytes = Buffer.alloc(size);
      for (let i = 0; i < size; i++) bytes[i] = (i * 7 + (i >> 11)) & 0xff;
      const expected = createHash('sha256').update(bytes).digest('hex');

      await hooksReady(host.page!);
      const echo = await host.page!.evaluate(async (size: number) => {
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i++) bytes[i] = (i * 7 + (i >> 11)) & 0xff;
        const { host } = (globalThis as TestWindow).__folioTest;
        return host.invoke('test_raw_body', bytes, { headers: { 'X-Path': 'Tagebuch/€ 100%+é.diary' } });
      }, size);
      expect(echo).toEqual({ size, sha256: expected, path: 'Tagebuch/€ 100%+é.diary' });
    });
  });
});

describe('shell services and the window', () => {
  it('grants only the services the app calls, and the opener only its scope', async () => {
    const home = makeHome();
    const log = join(home, 'opener.log');
    const item = join(home, 'Trip.diary');
    writeFileSync(item, 'x');
    await withHost({ home, display, env: { FOLIO_TEST_OPENER_LOG: log } }, async (host) => {
      const page = host.page!;
      await hooksReady(page);
      const answers = await page.evaluate(async (item: string) => {
        const bridge = (globalThis as TestWindow).__folioHost;
        const { shell } = (globalThis as TestWindow).__folioTest;
        const settle = (p: Promise<unknown>) =>
          p.then(
            (ok) => ({ ok: ok ?? null }),
            (error: unknown) => ({ error }),
          );
        return [
          await settle(bridge.shell('window:set-always-on-top', { alwaysOnTop: true })),
          await settle(bridge.shell('dialog:message', { message: 'hi' })),
          // Past the page's own check, the host refuses too.
          await settle(bridge.shell('opener:open-url', { url: 'file:///etc/passwd' })),
          await settle(shell.openUrl('file:///etc/passwd')),
          await settle(shell.openUrl('https://example.com/a?b=1')),
          await settle(shell.openUrl('mailto:help@example.com')),
          await settle(shell.revealItem(item)),
          await settle(shell.getCurrentDeepLinks()),
          await settle(shell.isFullScreen()),
        ];
      }, item);
      expect(answers).toEqual([
        { error: 'window:set-always-on-top is not allowed' },
        { error: 'dialog:message is not allowed' },
        { error: 'Not allowed to open file:///etc/passwd' },
        { error: 'Not allowed to open file:///etc/passwd' },
        { ok: null },
        { ok: null },
        { ok: null },
        { ok: null },
        { ok: false },
      ]);
      expect(readFileSync(log, 'utf8').split('\n').filter(Boolean)).toEqual([
        'open https://example.com/a?b=1',
        'open mailto:help@example.com',
        `reveal ${item}`,
      ]);
    });
  });

  it('opens no window for window.open; a link clicked with a target goes to the opener', async () => {
    const home = makeHome();
    const log = join(home, 'opener.log');
    await withHost({ home, display, env: { FOLIO_TEST_OPENER_LOG: log } }, async (host) => {
      const before = windowTitles(display).length;
      await host.browser!.disconnect();
      await evaluateUnattached(host, "void window.open('https://example.com/popup')");
      // A user's click on a link with a target.
      await evaluateUnattached(
        host,
        `(() => {
          const link = document.createElement('a');
          link.href = 'https://example.com/linked';
          link.target = '_blank';
          document.body.append(link);
          link.click();
        })()`,
        true,
      );
      await waitFor(
        () => Promise.resolve(existsSync(log) && readFileSync(log, 'utf8').includes('open https://example.com/linked\n')),
        'the opener',
      );
      expect(windowTitles(display).length).toBe(before);
      // The page itself never leaves the app.
      await evaluateUnattached(host, "location.href = 'https://example.com/away'");
      expect(await evaluateUnattached(host, 'new Promise((r) => setTimeout(() => r(location.origin), 50))')).toBe(
        'quillhaven://app',
      );
    });
  });

  it('answers file dialogs and switches full screen', async () => {
    await withHost({ display, env: { FOLIO_TEST_DIALOG_ANSWER: '/tmp/chosen.diary' } }, async (host) => {
      await hooksReady(host.page!);
      const answers = await host.page!.evaluate(async () => {
        const { shell } = (globalThis as TestWindow).__folioTest;
        const saved = await shell.saveDialog({ defaultPath: 'Trip.diary', filters: [{ name: 'Diary', extensions: ['diary'] }] });
        const folder = await shell.openDialog({ title: 'Notebooks folder', directory: true, multiple: false });
        await shell.setFullScreen(true);
        const on = await shell.isFullScreen();
        await shell.setFullScreen(false);
        return { saved, folder, on, off: await shell.isFullScreen() };
      });
      expect(answers).toEqual({ saved: '/tmp/chosen.diary', folder: '/tmp/chosen.diary', on: true, off: false });
    });
  });
});

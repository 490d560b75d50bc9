import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { TestHooks } from '../../web/app/testHooks';
import { hostEnvironment, makeHome, startDisplay, waitFor, withHost, type Display } from '../support/host';

type TestWindow = typeof globalThis & { __folioTest: TestHooks; __urls: string[][] };

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

async function recordNewUrls(page: Page) {
  await waitFor(() => page.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
  await page.evaluate(async () => {
    const w = globalThis as TestWindow;
    w.__urls = [];
    await w.__folioTest.shell.onOpenUrl((urls) => w.__urls.push(urls));
  });
}

describe('desktop shortcuts', () => {
  it('puts a launcher on the Desktop that hands its notebook link to the running program', async () => {
    const home = makeHome();
    mkdirSync(join(home, 'Desktop'));
    await withHost({ home, display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await recordNewUrls(page);
      const path = await page.evaluate(() =>
        (globalThis as TestWindow).__folioTest.host.invoke('create_shortcut', {
          id: '5b1f-77aa',
          title: 'Trip: 2024/25?',
        }),
      );
      expect(path).toBe(join(home, 'Desktop', 'Trip_ 2024_25_.desktop'));
      const program = realpathSync(resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse'));
      expect(readFileSync(path, 'utf8')).toBe(
        `[Desktop Entry]\nType=Application\nName=Trip: 2024/25?\nExec="${program}" folioverse://open/5b1f-77aa\nIcon=quillhaven-folioverse\nTerminal=false\n`,
      );
      expect(statSync(path).mode & 0o7777).toBe(0o755);

      // Double-clicking it, as the desktop does: a second copy starts with the
      // link and hands it over.
      execFileSync('gio', ['launch', path], { env: hostEnvironment(home, display), stdio: 'ignore' });
      await waitFor(
        async () => (await page.evaluate(() => (globalThis as TestWindow).__urls)).length > 0,
        'the new-URL event',
      );
      expect(await page.evaluate(() => (globalThis as TestWindow).__urls)).toEqual([['folioverse://open/5b1f-77aa']]);

      const refused = await page.evaluate(() =>
        (globalThis as TestWindow).__folioTest.host
          .invoke('create_shortcut', { id: '../x', title: 'Trip' })
          .catch((error: unknown) => error),
      );
      expect(refused).toBe('Invalid notebook id');
    });
  });

  it('uses the desktop folder that user-dirs.dirs names, and names that folder when it is missing', async () => {
    const home = makeHome();
    // A profile with no ~/Desktop, set up in another language.
    writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n');
    const desktop = join(home, 'Schreibtisch');
    await withHost({ home, display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
      const create = () =>
        page.evaluate(() =>
          (globalThis as TestWindow).__folioTest.host
            .invoke('create_shortcut', { id: 'n-1', title: 'Diary' })
            .catch((error: unknown) => ({ error })),
        );

      expect(await create()).toEqual({ error: `The desktop folder ${desktop} does not exist.` });
      expect(existsSync(desktop)).toBe(false);
      expect(existsSync(join(home, 'Desktop'))).toBe(false);

      mkdirSync(desktop);
      expect(await create()).toBe(join(desktop, 'Diary.desktop'));
      expect(readFileSync(join(desktop, 'Diary.desktop'), 'utf8')).toContain('\nIcon=quillhaven-folioverse\n');
      expect(readdirSync(home).includes('Desktop')).toBe(false);
    });
  });
});

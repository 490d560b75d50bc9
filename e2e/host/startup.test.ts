import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  APP_ORIGIN,
  launchHost,
  makeHome,
  removeHome,
  startDisplay,
  waitFor,
  windowTitles,
  withHost,
  type Display,
} from '../support/host';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

describe('host start-up', () => {
  it('opens the window main on the app origin as a secure context', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await page.waitForSelector('[data-testid="home-screen"]');
      const facts = await page.evaluate(() => ({
        origin: location.origin,
        secure: isSecureContext,
        subtle: typeof crypto.subtle?.digest,
        uuid: typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : null,
        title: document.title,
      }));
      expect(facts).toMatchObject({ origin: APP_ORIGIN, secure: true, subtle: 'function', title: 'Quillhaven: Folioverse' });
      expect(facts.uuid).toMatch(/^[0-9a-f-]{36}$/);
      expect(windowTitles(display)).toContain('Quillhaven: Folioverse');
    });
  });

  it('enforces the policy: inline script and eval blocked, blob: pictures shown', async () => {
    await withHost({ display }, async (host) => {
      const result = await host.page!.evaluate(async () => {
        const w = window as unknown as { inlineRan?: boolean };
        const script = document.createElement('script');
        script.textContent = 'window.inlineRan = true';
        document.body.append(script);
        // DevTools evaluation itself is exempt from the policy; a timer runs
        // the eval later as the page's own code.
        const evalRan = await new Promise<boolean>((r) =>
          setTimeout(() => {
            try {
              r((0, eval)('true') === true);
            } catch {
              r(false);
            }
          }),
        );
        const canvas = document.createElement('canvas');
        canvas.width = 4;
        canvas.height = 3;
        canvas.getContext('2d')!.fillRect(0, 0, 4, 3);
        const blob = await new Promise<Blob>((r) => canvas.toBlob((b) => r(b!), 'image/png'));
        const img = new Image();
        img.src = URL.createObjectURL(blob);
        document.body.append(img);
        const shown = await new Promise<boolean>((r) => {
          img.onload = () => r(img.naturalWidth === 4);
          img.onerror = () => r(false);
        });
        return { inlineRan: w.inlineRan === true, evalRan, shown };
      });
      expect(result).toEqual({ inlineRan: false, evalRan: false, shown: true });
    });
  });

  it('keeps IndexedDB and local storage across a restart', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      await host.page!.evaluate(async () => {
        localStorage.setItem('fv:e2e', 'kept');
        const db = await new Promise<IDBDatabase>((r, j) => {
          const open = indexedDB.open('e2e-store', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('things');
          open.onsuccess = () => r(open.result);
          open.onerror = () => j(open.error);
        });
        await new Promise<void>((r, j) => {
          const tx = db.transaction('things', 'readwrite');
          tx.objectStore('things').put('a word of theirs', 'entry');
          tx.oncomplete = () => r();
          tx.onerror = () => j(tx.error);
        });
        db.close();
      });
      expect(await host.close()).toBe(0);

      host = await launchHost({ home, display });
      const kept = await host.page!.evaluate(async () => {
        const db = await new Promise<IDBDatabase>((r, j) => {
          const open = indexedDB.open('e2e-store', 1);
          open.onsuccess = () => r(open.result);
          open.onerror = () => j(open.error);
        });
        const value = await new Promise((r, j) => {
          const get = db.transaction('things').objectStore('things').get('entry');
          get.onsuccess = () => r(get.result);
          get.onerror = () => j(get.error);
        });
        return { value, local: localStorage.getItem('fv:e2e') };
      });
      expect(kept).toEqual({ value: 'a word of theirs', local: 'kept' });
    } finally {
      await host.close();
      removeHome(home);
    }
  });

  it('runs from the executable alone, with no web build output beside it', async () => {
    const home = makeHome();
    const alone = mkdtempSync(join(tmpdir(), 'folio-alone-'));
    const executable = join(alone, 'quillhaven-folioverse');
    copyFileSync(resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse'), executable);
    const host = await launchHost({ home, display, executable, env: { PWD: alone } });
    try {
      const text = await waitFor(
        () => host.page!.evaluate(() => document.querySelector('[data-testid="home-screen"]')?.textContent),
        'the home screen, a chunk loaded on demand',
      );
      expect(text).toContain('My Notebooks');
    } finally {
      await host.close();
      removeHome(home);
      rmSync(alone, { recursive: true, force: true });
    }
  });
});

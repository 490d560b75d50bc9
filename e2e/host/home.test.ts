import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { ElementHandle, Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hostEnvironment, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';

// The store as the test build exposes it (web/undo/storeTestHook.ts).
interface StoreHook {
  createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<{ id: string }>;
  loadPages(notebookId: string): Promise<{ id: string }[]>;
  updatePage(pageId: string, changes: { contentHTML: string }): Promise<void>;
  deleteNotebookForever(id: string): Promise<void>;
  localFingerprint(id: string): Promise<string>;
  db: { notebooks: { toArray(): Promise<{ id: string; title: string }[]> } };
}
type StoreWindow = typeof globalThis & { __folioStore: StoreHook };

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

async function storeReady(page: Page) {
  await waitFor(() => page.evaluate(() => '__folioStore' in globalThis), 'the store hook');
  await page.waitForSelector('main.home');
}

/** Notebooks with one written page each; gives their ids. */
function addNotebooks(page: Page, entries: [string, string][]): Promise<string[]> {
  return page.evaluate(async (list) => {
    const store = (globalThis as StoreWindow).__folioStore;
    const ids: string[] = [];
    for (const [title, text] of list) {
      const nb = await store.createNotebook(title, '', '', 'classic');
      const [first] = await store.loadPages(nb.id);
      await store.updatePage(first.id, { contentHTML: `<p>${text}</p>` });
      ids.push(nb.id);
    }
    return ids;
  }, entries);
}

async function clickText(page: Page, selector: string, text: string) {
  await waitFor(
    () => page.evaluate((s, t) => [...document.querySelectorAll(s)].some((e) => e.textContent === t), selector, text),
    `"${text}"`,
  );
  await page.evaluate(
    (s, t) => [...document.querySelectorAll<HTMLElement>(s)].find((e) => e.textContent === t)!.click(),
    selector,
    text,
  );
}

const bannerText = (page: Page) => page.evaluate(() => document.querySelector('.top-banner .banner-text')?.textContent);

describe('the home screen in the host', () => {
  it('backs up two picked notebooks into a folder; the files restore with the same fingerprints', { timeout: 120_000 }, async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-backups é '));
    const host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
    try {
      const page = host.page!;
      await storeReady(page);
      const ids = await addNotebooks(page, [
        ['Trip: 2024/25', 'Day one'],
        ['日記', 'Ein Tag'],
      ]);
      const before = await page.evaluate(
        (list) => Promise.all(list.map((id) => (globalThis as StoreWindow).__folioStore.localFingerprint(id))),
        ids,
      );
      await clickText(page, 'button', 'Select');
      await page.click('.mini-cover[title="Select Trip: 2024/25"]');
      await page.click('.mini-cover[title="Select 日記"]');
      await clickText(page, '.select-bar button', 'Back up');
      await waitFor(async () => (await bannerText(page)) === 'Backed up 2 notebooks.', 'the back-up note');
      expect(readdirSync(folder).sort()).toEqual(['Trip_ 2024_25.diary', '日記.diary']);

      // Gone from the app, then back from the files through the menu's chooser.
      await page.evaluate(
        (list) => Promise.all(list.map((id) => (globalThis as StoreWindow).__folioStore.deleteNotebookForever(id))),
        ids,
      );
      const input = (await page.$('input[type="file"][accept=".diary,application/json"]')) as ElementHandle<HTMLInputElement>;
      await input.uploadFile(join(folder, 'Trip_ 2024_25.diary'), join(folder, '日記.diary'));
      await waitFor(async () => (await bannerText(page)) === 'Restored 2 notebooks: Trip: 2024/25, 日記.', 'the restore note');
      const after = await page.evaluate(async () => {
        const store = (globalThis as StoreWindow).__folioStore;
        const all = await store.db.notebooks.toArray();
        const byTitle = (title: string) => all.find((nb) => nb.title === title)!.id;
        return Promise.all(['Trip: 2024/25', '日記'].map((title) => store.localFingerprint(byTitle(title))));
      });
      expect(after).toEqual(before);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('puts a shortcut on the Desktop whose launch brings that cover into the running window', { timeout: 120_000 }, async () => {
    const home = makeHome();
    const desktop = join(home, 'Desktop');
    mkdirSync(desktop);
    const host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await storeReady(page);
      const [, id] = await addNotebooks(page, [
        ['Work', 'A page'],
        ['Été #3 – notes', 'Another page'],
      ]);
      // The engine has no :has(): the item is found from its cover.
      await page.waitForSelector('.mini-cover[title="Open Été #3 – notes"]');
      await page.evaluate(() =>
        document
          .querySelector('.mini-cover[title="Open Été #3 – notes"]')!
          .closest('.shelf-item')!
          .querySelector<HTMLButtonElement>('button[title="Put a shortcut to this notebook on your Desktop"]')!
          .click(),
      );
      await waitFor(
        async () => (await bannerText(page)) === 'Shortcut for “Été #3 – notes” added to your Desktop.',
        'the shortcut note',
      );
      expect(readdirSync(desktop)).toEqual(['Été #3 _ notes.desktop']);

      execFileSync('gio', ['launch', join(desktop, 'Été #3 _ notes.desktop')], {
        env: hostEnvironment(home, display),
        stdio: 'ignore',
      });
      await page.waitForSelector(`[data-testid="cover-screen"][data-notebook-id="${id}"]`, { timeout: 30_000 });
      expect(await page.$eval('.cover-title', (el) => (el as HTMLTextAreaElement).value)).toBe('Été #3 – notes');
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
    }
  });

  it('keeps a cover title still being typed when the window closes', { timeout: 120_000 }, async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await storeReady(page);
      const [id] = await addNotebooks(page, [['Diary', 'A page']]);
      await page.click('.mini-cover[title="Open Diary"]');
      await page.waitForSelector(`[data-testid="cover-screen"][data-notebook-id="${id}"]`);
      await page.click('.cover-title', { count: 3 });
      await page.keyboard.type('Summer diary');
      expect(await page.evaluate(() => document.activeElement?.className)).toBe('cover-title');
      expect(await host.close()).toBe(0);

      host = await launchHost({ home, display });
      await storeReady(host.page!);
      const titles = await host.page!.evaluate(async () =>
        (await (globalThis as StoreWindow).__folioStore.db.notebooks.toArray()).map((nb) => nb.title),
      );
      expect(titles).toEqual(['Summer diary']);
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

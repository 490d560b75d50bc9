import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';

// The page side, as the test build exposes it (web/data/storeTestHook.ts).
interface PageHooks {
  __folioStore: {
    createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<{ id: string }>;
    insertPage(notebookId: string): Promise<{ id: string }>;
    updatePage(pageId: string, changes: { contentHTML: string }): Promise<void>;
    updateNotebook(id: string, changes: { title: string }): Promise<void>;
    trashNotebook(id: string): Promise<void>;
    deleteNotebookForever(id: string): Promise<void>;
    buildBackup(id: string): Promise<Blob>;
    db: { notebooks: { toArray(): Promise<{ title: string; deletedAt?: number }[]> } };
  };
  __folioFolder: {
    notebooksFolderPath(): string;
    setNotebooksFolder(path: string): void;
    syncNotebooksFolder(): Promise<{ written: number; added: string[] }>;
  };
}

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

async function clickButton(page: Page, text: string): Promise<void> {
  await page.evaluate((label) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === label);
    if (!button) throw new Error(`no button ${label}`);
    button.click();
  }, text);
}

/// Clicks a dialog button and waits for the one message it reports in the
/// home screen's banner: its kind and text.
async function clickForMessage(page: Page, text: string): Promise<[string, string]> {
  await page.evaluate(() => document.querySelector<HTMLButtonElement>('.top-banner .banner-x')?.click());
  await waitFor(async () => (await page.$('.top-banner')) === null, 'the banner to close');
  await clickButton(page, text);
  const banner = await waitFor(() => page.$('.top-banner'), `a message after "${text}"`);
  return banner.evaluate((el): [string, string] => [
    el.classList.contains('error') ? 'error' : 'note',
    el.querySelector('.banner-text')!.textContent!,
  ]);
}

/// Opens the notebooks-folder dialog from the home screen's menu.
async function openFolderDialog(page: Page): Promise<void> {
  await page.waitForSelector('.menu-btn');
  await page.click('.menu-btn');
  await page.waitForSelector('[role="menuitem"]');
  await clickButton(page, 'Notebooks folder…Keeps a copy of every notebook in a folder you choose, updated automatically.');
  await page.waitForSelector('[role="dialog"][aria-label="Notebooks folder"]');
}

describe('notebooks folder in the host', () => {
  it('mirrors notebooks to a chosen folder, takes in foreign backups and passes again after a start', { timeout: 120_000 }, async () => {
    const home = makeHome();
    // A space and a non-ASCII letter: the path travels percent-encoded.
    const parent = mkdtempSync(join(tmpdir(), 'folio-folder-'));
    const folder = join(parent, 'Notes é');
    mkdirSync(folder);
    let host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
    const page = host.page!;
    const files = () => readdirSync(folder).sort();
    const text = (name: string) => readFileSync(join(folder, name), 'utf8');
    try {
      await waitFor(() => page.evaluate(() => '__folioStore' in window), 'the test hooks');
      const ids = await page.evaluate(async () => {
        const { __folioStore: store } = window as unknown as PageHooks;
        const foreign = await store.createNotebook('From the laptop', '', '', 'classic');
        const foreignText = await (await store.buildBackup(foreign.id)).text();
        await store.deleteNotebookForever(foreign.id);
        const trip = await store.createNotebook('Trip', '', '', 'classic');
        const work = await store.createNotebook('Work', '', '', 'classic');
        const page = await store.insertPage(work.id);
        return { trip: trip.id, work: work.id, workPage: page.id, foreignText };
      });

      await openFolderDialog(page);
      expect(await clickForMessage(page, 'Choose folder…')).toEqual(['note', '2 notebooks saved to the folder.']);
      expect(files()).toEqual(['Trip.diary', 'Work.diary']);
      const tripBefore = statSync(join(folder, 'Trip.diary')).mtimeMs;

      // An edit rewrites only its own notebook's file, after the quiet time.
      await page.evaluate(
        (id) => (window as unknown as PageHooks).__folioStore.updatePage(id, { contentHTML: '<p>a word of theirs</p>' }),
        ids.workPage,
      );
      await waitFor(async () => text('Work.diary').includes('a word of theirs'), 'the edited notebook written');
      expect(statSync(join(folder, 'Trip.diary')).mtimeMs).toBe(tripBefore);

      // A new title writes the new name and removes the old file.
      await page.evaluate(
        (id) => (window as unknown as PageHooks).__folioStore.updateNotebook(id, { title: 'Trip 2026' }),
        ids.trip,
      );
      await waitFor(async () => files().join() === 'Trip 2026.diary,Work.diary', 'the retitled file');

      // A trashed notebook's file stays; a foreign backup is taken in once;
      // a file that is no backup is reported once.
      await page.evaluate((id) => (window as unknown as PageHooks).__folioStore.trashNotebook(id), ids.work);
      writeFileSync(join(folder, 'From the laptop.diary'), ids.foreignText);
      writeFileSync(join(folder, 'junk.diary'), 'not a backup');
      expect(await clickForMessage(page, 'Save now')).toEqual([
        'note',
        '0 notebooks saved to the folder; 1 added from it (From the laptop); skipped junk.diary (not a Quillhaven backup file).',
      ]);
      expect(await clickForMessage(page, 'Save now')).toEqual(['note', '0 notebooks saved to the folder.']);
      expect(files()).toEqual(['From the laptop.diary', 'Trip 2026.diary', 'Work.diary', 'junk.diary']);
      const titles = await page.evaluate(async () =>
        (await (window as unknown as PageHooks).__folioStore.db.notebooks.toArray()).map((n) => n.title).sort(),
      );
      expect(titles).toEqual(['From the laptop', 'Trip 2026', 'Work']);

      // A folder renamed away shows the problem in the dialog.
      renameSync(folder, `${folder} (moved)`);
      const [kind, message] = await clickForMessage(page, 'Save now');
      expect(kind).toBe('error');
      expect(message).toBe('The notebooks folder is missing or cannot be reached.');
      const alert = await page.evaluate(() => document.querySelector('[role="alert"] .error-text')?.textContent);
      expect(alert).toBe(
        'Quillhaven could not reach your Notebooks folder. It may have been moved, renamed or deleted, or the drive may not be connected. (The notebooks folder is missing or cannot be reached.) Your notebooks in Quillhaven are not affected.',
      );
      expect(existsSync(folder)).toBe(false);

      // With the folder back, the next start passes on its own.
      renameSync(`${folder} (moved)`, folder);
      await page.evaluate(() => (window as unknown as PageHooks).__folioStore.createNotebook('Later', '', '', 'classic'));
      expect(await host.close()).toBe(0);
      expect(files()).not.toContain('Later.diary');
      host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
      await waitFor(async () => files().includes('Later.diary'), 'the pass after start');
    } finally {
      await host.close();
      removeHome(home);
      rmSync(parent, { recursive: true, force: true });
    }
  });
});

describe('notebooks folder after a kill', () => {
  /// A backup written elsewhere, as another computer's mirror leaves it.
  function foreignBackup(title: string, id: string): string {
    const time = Date.UTC(2025, 5, 1);
    return JSON.stringify({
      format: 'folio-verse-backup',
      version: 1,
      notebook: { id, title, owner: '', startDate: '', theme: 'classic', createdAt: time, updatedAt: time },
      pages: [
        {
          pageNumber: 1,
          title: '',
          date: '',
          contentHTML: `<p>${title}</p>`,
          tags: [],
          bookmarked: false,
          createdAt: time,
          updatedAt: time,
          ink: null,
          images: [],
          shapes: [],
        },
      ],
    });
  }

  it('keeps one file per notebook and takes nothing in twice when killed right after a take-in', { timeout: 120_000 }, async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-folder-'));
    // Two ids the take-in keeps, and one it cannot.
    const backups = [
      ['Alpha', '0f0e0d0c-0000-4000-8000-000000000001'],
      ['Beta', '0f0e0d0c-0000-4000-8000-000000000002'],
      ['Gamma', 'x'],
    ];
    for (const [title, id] of backups) writeFileSync(join(folder, `${title}.diary`), foreignBackup(title, id));
    const files = () => readdirSync(folder).sort();
    let host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
    try {
      const hooksReady = () => host.page!.evaluate(() => '__folioStore' in window && '__folioFolder' in window);
      await waitFor(hooksReady, 'the test hooks');
      await openFolderDialog(host.page!);
      // Taken in in the folder's listing order.
      const [kind, note] = await clickForMessage(host.page!, 'Choose folder…');
      expect(kind).toBe('note');
      expect(note).toMatch(/^0 notebooks saved to the folder; 3 added from it \((Alpha|Beta|Gamma)(, (Alpha|Beta|Gamma)){2}\)\.$/);

      // Killed before the engine commits local storage: the mirror's record
      // of the take-in, and maybe the folder itself, are lost.
      await host.browser?.disconnect();
      host.process.kill('SIGKILL');
      await host.exited;
      host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
      await waitFor(hooksReady, 'the test hooks after the restart');
      const after = await host.page!.evaluate(async (dir) => {
        const { __folioFolder: mirror, __folioStore: store } = window as unknown as PageHooks;
        // A forgotten folder is chosen again, as its user would.
        if (mirror.notebooksFolderPath() !== dir) mirror.setNotebooksFolder(dir);
        const result = await mirror.syncNotebooksFolder();
        const titles = (await store.db.notebooks.toArray()).map((n) => n.title).sort();
        return { added: result.added, titles };
      }, folder);
      expect(after).toEqual({ added: [], titles: ['Alpha', 'Beta', 'Gamma'] });
      expect(files()).toEqual(['Alpha.diary', 'Beta.diary', 'Gamma.diary']);
      const idIn = (name: string) =>
        (JSON.parse(readFileSync(join(folder, name), 'utf8')) as { notebook: { id: string } }).notebook.id;
      expect(new Set(files().map(idIn)).size).toBe(3);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

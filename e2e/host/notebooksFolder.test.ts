import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';

// The page side, as the test build exposes it (web/undo/storeTestHook.ts).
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
    setNotebooksFolder(path: string): Promise<void>;
    syncNotebooksFolder(): Promise<{ written: number; added: string[] }>;
  };
}

let display: Display;
const files = (folder: string) => readdirSync(folder).sort();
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

/**
 * Clicks a dialog button and waits for the one message it reports in the
 * home screen's banner: its kind and text.
 */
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

/** Opens the notebooks-folder dialog from the home screen's menu. */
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

describe("the user's own files in the notebooks folder", () => {
  it('leaves a copy and a renamed file alone through edits, a restart and the same folder chosen again', { timeout: 180_000 }, async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-folder-'));
    const path = (name: string) => join(folder, name);
    let host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
    try {
      await waitFor(() => host.page!.evaluate(() => '__folioStore' in window && '__folioFolder' in window), 'the test hooks');
      const pageId = await host.page!.evaluate(async () => {
        const { __folioStore: store } = window as unknown as PageHooks;
        const journey = await store.createNotebook('Journey', '', '', 'classic');
        return (await store.insertPage(journey.id)).id;
      });
      /**
       * Types a word and runs a pass, as the quiet time after it would; the
       * word must reach a file of the app's own.
       */
      const edit = async (word: string) => {
        await host.page!.evaluate(
          async (id, text) => {
            const { __folioStore: store, __folioFolder: mirror } = window as unknown as PageHooks;
            await store.updatePage(id, { contentHTML: `<p>${text}</p>` });
            await mirror.syncNotebooksFolder();
          },
          pageId,
          word,
        );
        const own = files(folder).filter((name) => !users.has(name));
        expect(own.some((name) => readFileSync(path(name), 'utf8').includes(word)), `"${word}" in ${own.join()}`).toBe(true);
      };
      const users = new Map<string, Buffer>();

      await openFolderDialog(host.page!);
      expect(await clickForMessage(host.page!, 'Choose folder…')).toEqual(['note', '1 notebook saved to the folder.']);
      expect(files(folder)).toEqual(['Journey.diary']);

      // A copy made in the file manager.
      copyFileSync(path('Journey.diary'), path('Journey - version one.diary'));
      users.set('Journey - version one.diary', readFileSync(path('Journey - version one.diary')));
      await edit('second');
      expect(await clickForMessage(host.page!, 'Save now')).toEqual(['note', '0 notebooks saved to the folder.']);
      expect(files(folder)).toEqual(['Journey - version one.diary', 'Journey.diary']);

      // The app's own file renamed in the file manager.
      renameSync(path('Journey.diary'), path('Journey old.diary'));
      users.set('Journey old.diary', readFileSync(path('Journey old.diary')));
      await edit('third');
      await edit('fourth');

      expect(await host.close()).toBe(0);
      host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder } });
      await waitFor(
        () => host.page!.evaluate(() => '__folioStore' in window && '__folioFolder' in window),
        'the test hooks after the restart',
      );
      await edit('fifth');
      await openFolderDialog(host.page!);
      expect(await clickForMessage(host.page!, 'Change folder…')).toEqual(['note', '0 notebooks saved to the folder.']);
      await edit('sixth');

      for (const [name, bytes] of users) expect(readFileSync(path(name)).equals(bytes), name).toBe(true);
      expect(files(folder)).toEqual(['Journey (1).diary', 'Journey - version one.diary', 'Journey old.diary']);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe('notebooks folder after a kill', () => {
  /** A backup written elsewhere, as another computer's mirror leaves it. */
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

  /** Launches the host and waits for the page's test hooks. */
  async function launchWithHooks(home: string, folder: string, env: Record<string, string> = {}): Promise<HostSession> {
    const host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: folder, ...env } });
    await waitFor(
      () => host.page!.evaluate(() => '__folioStore' in window && '__folioFolder' in window),
      'the test hooks',
    );
    return host;
  }

  /** The folder the restarted app remembers, once it has read its records. */
  async function rememberedFolder(host: HostSession, folder: string): Promise<void> {
    await waitFor(
      () => host.page!.evaluate((dir) => (window as unknown as PageHooks).__folioFolder.notebooksFolderPath() === dir, folder),
      'the folder remembered after the kill',
    );
  }

  const titlesIn = (host: HostSession) =>
    host.page!.evaluate(async () =>
      (await (window as unknown as PageHooks).__folioStore.db.notebooks.toArray()).map((n) => n.title).sort(),
    );

  it.each([
    ['right after the take-in', undefined],
    // Alpha, Beta and Gamma are read in the folder's listing order: the kill
    // comes after none, some or all of the others were taken in.
    ['in the middle of the take-in', 'read_diary:Beta.diary'],
  ])('keeps one notebook and one file per foreign backup when killed %s', { timeout: 120_000 }, async (_, killAfter) => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-folder-'));
    // Two ids the take-in keeps, and one it cannot.
    const backups = [
      ['Alpha', '0f0e0d0c-0000-4000-8000-000000000001'],
      ['Beta', '0f0e0d0c-0000-4000-8000-000000000002'],
      ['Gamma', 'x'],
    ];
    for (const [title, id] of backups) writeFileSync(join(folder, `${title}.diary`), foreignBackup(title, id));
    const written = new Map(files(folder).map((name) => [name, readFileSync(join(folder, name), 'utf8')]));
    let host = await launchWithHooks(home, folder, killAfter ? { FOLIO_TEST_KILL_AFTER: killAfter } : {});
    try {
      await openFolderDialog(host.page!);
      if (killAfter) {
        // The host kills itself during the pass that the choice starts.
        await clickButton(host.page!, 'Choose folder…');
      } else {
        // Taken in in the folder's listing order.
        const [kind, note] = await clickForMessage(host.page!, 'Choose folder…');
        expect(kind).toBe('note');
        expect(note).toMatch(/^0 notebooks saved to the folder; 3 added from it \((Alpha|Beta|Gamma)(, (Alpha|Beta|Gamma)){2}\)\.$/);
        await host.browser?.disconnect();
        host.process.kill('SIGKILL');
      }
      await host.exited;
      host = await launchWithHooks(home, folder);
      await rememberedFolder(host, folder);
      const added = await host.page!.evaluate(
        async () => (await (window as unknown as PageHooks).__folioFolder.syncNotebooksFolder()).added,
      );
      if (!killAfter) expect(added).toEqual([]);
      expect(await titlesIn(host)).toEqual(['Alpha', 'Beta', 'Gamma']);
      expect(files(folder)).toEqual(['Alpha.diary', 'Beta.diary', 'Gamma.diary']);
      // Taken in, never rewritten: each file is as the other computer left it.
      for (const [name, text] of written) expect(readFileSync(join(folder, name), 'utf8')).toBe(text);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('writes the same file again after a kill between a folder write and its record', { timeout: 120_000 }, async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-folder-'));
    let host = await launchWithHooks(home, folder, { FOLIO_TEST_KILL_AFTER: 'write_file_at:Journey.diary' });
    try {
      const pageId = await host.page!.evaluate(async () => {
        const { __folioStore: store } = window as unknown as PageHooks;
        const journey = await store.createNotebook('Journey', '', '', 'classic');
        return (await store.insertPage(journey.id)).id;
      });
      await openFolderDialog(host.page!);
      await clickButton(host.page!, 'Choose folder…');
      await host.exited;
      expect(files(folder)).toEqual(['Journey.diary']);

      host = await launchWithHooks(home, folder);
      await rememberedFolder(host, folder);
      await host.page!.evaluate(
        (id) => (window as unknown as PageHooks).__folioStore.updatePage(id, { contentHTML: '<p>after the crash</p>' }),
        pageId,
      );
      await waitFor(
        async () => readFileSync(join(folder, 'Journey.diary'), 'utf8').includes('after the crash'),
        'the same file written again',
      );
      expect(await titlesIn(host)).toEqual(['Journey']);
      expect(files(folder)).toEqual(['Journey.diary']);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

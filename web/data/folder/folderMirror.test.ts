import { resetStore } from '../../test/fakeIndexedDb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost } from '../../test/fakeFolderHost';
import { buildBackup } from '../backup';
import { db } from '../db';
import { createNotebook, deleteNotebookForever, restoreFromTrash, trashNotebook, updateNotebook } from '../notebooks';
import { insertPage, updatePage } from '../pages';
import type { Notebook } from '../types';
import { FOLDER_PROBLEM_EVENT, FOLDER_RECORDS, FOLDER_TEXTS, LEGACY_FOLDER_KEYS } from './constants';
import {
  folderProblem,
  loadFolderRecords,
  notebooksFolderPath,
  runFolderPass,
  setNotebooksFolder,
  startFolderAutoSync,
  startFolderMirror,
  syncNotebooksFolder,
} from './folderMirror';
import { readManifest } from './folderState';
import { mirrorResultSentence } from './mirrorResultSentence';

vi.mock('../../platform/host', async () => (await import('../../test/fakeFolderHost')).fakeHostModule());
vi.mock('../../platform/shellServices', async () =>
  (await import('../../test/fakeFolderHost')).fakeShellServicesModule(),
);
// A small limit stands for the 200 MiB that the host reads back at most.
vi.mock('./constants', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./constants')>()),
  MAX_FOLDER_FILE_BYTES: 50_000,
}));

const DIR = '/home/reader/Notebooks';
let clock = Date.UTC(2026, 0, 1);

/** Moves the clock on by whole seconds, as file times and `updatedAt` need. */
function tick(seconds = 2): void {
  clock += seconds * 1000;
  vi.setSystemTime(clock);
}

async function notebook(title: string): Promise<Notebook> {
  tick();
  return createNotebook(title, '', '', 'classic');
}

/**
 * A notebook stored with exactly this id and title, as a store that predates
 * the title rules might hold.
 */
async function storedNotebook(id: string, title: string): Promise<void> {
  tick();
  await db.notebooks.add({ id, title, owner: '', startDate: '', theme: 'classic', createdAt: clock, updatedAt: clock });
}

/** The text of a backup of a notebook this computer does not hold. */
async function foreignBackup(title: string): Promise<{ id: string; text: string }> {
  const nb = await notebook(title);
  const text = await (await buildBackup(nb.id)).text();
  await deleteNotebookForever(nb.id);
  return { id: nb.id, text };
}

/** The text of a foreign backup whose id this computer cannot keep. */
async function backupWithId(title: string, id: unknown): Promise<string> {
  const doc = JSON.parse((await foreignBackup(title)).text) as { notebook: Record<string, unknown> };
  if (id === undefined) delete doc.notebook.id;
  else doc.notebook.id = id;
  return JSON.stringify(doc);
}

function idInFile(name: string, dir = DIR): string {
  return (JSON.parse(fakeHost.text(dir, name)) as { notebook: { id: string } }).notebook.id;
}

/**
 * Stops the app at the `n`-th host command of a pass, that command carried
 * out or (with `perform` false) not, and starts it again. False when the pass
 * ended before its `n`-th command.
 */
async function passKilledAt(n: number, perform: boolean): Promise<boolean> {
  let count = 0;
  const killed = fakeHost.killAt(() => ++count === n, perform);
  // The killed app's pass never goes on.
  const pass = runFolderPass();
  const stopped = await Promise.race([killed.then(() => true), pass.then(() => false, () => false)]);
  await loadFolderRecords();
  return stopped;
}

/**
 * Every notebook on the shelf has exactly one file in the folder, its
 * recorded one, and the folder holds no other.
 */
async function expectOneFilePerNotebook(): Promise<void> {
  const { files } = await readManifest();
  const shelf = (await db.notebooks.toArray()).filter((nb) => nb.deletedAt === undefined);
  expect(fakeHost.names(DIR)).toEqual(shelf.map((nb) => files[nb.id]?.name).sort());
}

/** A fresh start: empty store, empty folder, the folder chosen. */
async function freshWorld(): Promise<void> {
  await resetStore();
  await db.bookkeeping.clear();
  fakeHost.reset();
  fakeHost.addFolder(DIR);
  localStorage.clear();
  await loadFolderRecords();
  await setNotebooksFolder(DIR);
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  tick();
  await freshWorld();
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
});

describe('file names in the folder', () => {
  it.each([
    ['aaaaaaaa-1', 'bbbbbbbb-2', ['Trip.diary', 'trip (1).diary']],
    ['bbbbbbbb-2', 'aaaaaaaa-1', ['Trip (1).diary', 'trip.diary']],
  ])('Trip (%s) and trip (%s) get distinct names in one pass', async (tripId, lowerId, names) => {
    await storedNotebook(tripId, 'Trip');
    await storedNotebook(lowerId, 'trip');
    expect((await syncNotebooksFolder()).written).toBe(2);
    expect(fakeHost.names(DIR)).toEqual(names);
    expect(idInFile(names.find((n) => n.startsWith('Trip'))!)).toBe(tripId);
  });

  it('mends titles that cannot be file names', async () => {
    for (const title of ['con', 'a/b:c', '. . .']) await notebook(title);
    await syncNotebooksFolder();
    expect(fakeHost.names(DIR)).toEqual(['Notebook.diary', 'a_b_c.diary', 'con_.diary']);
  });
});

describe('writing notebooks', () => {
  it('rewrites only what changed, renames with the title, and keeps the files of trashed notebooks', async () => {
    const trip = await notebook('Trip');
    const work = await notebook('Work');
    const page = await insertPage(work.id);
    await syncNotebooksFolder();
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary', 'Work.diary']);

    fakeHost.calls.length = 0;
    tick();
    await updatePage(page.id, { contentHTML: '<p>a word of theirs</p>' });
    expect(await syncNotebooksFolder()).toEqual({ written: 1, added: [], skipped: [], failed: [] });
    expect(fakeHost.calls.filter((c) => c === 'write_file_at')).toHaveLength(1);
    expect(fakeHost.text(DIR, 'Work.diary')).toContain('a word of theirs');

    tick();
    await updateNotebook(trip.id, { title: 'Trip 2026' });
    await syncNotebooksFolder();
    expect(fakeHost.names(DIR)).toEqual(['Trip 2026.diary', 'Work.diary']);

    // A title whose base the current name fits as "base (n)" keeps the file.
    fakeHost.deleteFile(DIR, 'Trip 2026.diary');
    await syncNotebooksFolder();
    expect(fakeHost.names(DIR)).toEqual(['Trip 2026 (1).diary', 'Work.diary']);
    tick();
    await updateNotebook(trip.id, { owner: 'Ann' });
    await syncNotebooksFolder();
    expect(fakeHost.names(DIR)).toEqual(['Trip 2026 (1).diary', 'Work.diary']);

    tick();
    await trashNotebook(work.id);
    await deleteNotebookForever(trip.id);
    fakeHost.calls.length = 0;
    expect((await syncNotebooksFolder()).written).toBe(0);
    expect(fakeHost.names(DIR)).toEqual(['Trip 2026 (1).diary', 'Work.diary']);
    expect(fakeHost.count('read_diary')).toBe(0);
    expect(await db.notebooks.count()).toBe(1);
  });

  it('rewrites a notebook edited after the clock was set back', async () => {
    const diary = await notebook('Diary');
    const [first] = await db.pages.where('notebookId').equals(diary.id).toArray();
    await syncNotebooksFolder();
    // The edit's time lies two hours below the notebook's change stamp.
    clock -= 2 * 3_600_000;
    vi.setSystemTime(clock);
    await updatePage(first.id, { contentHTML: '<p>after the clock was put right</p>' });
    expect((await syncNotebooksFolder()).written).toBe(1);
    expect(fakeHost.text(DIR, 'Diary.diary')).toContain('after the clock was put right');
    expect((await syncNotebooksFolder()).written).toBe(0);
    clock += 2 * 3_600_000;
  });

  it('lists a notebook whose file cannot be written as failed and tries again next pass', async () => {
    await notebook('Trip');
    fakeHost.failWhen((command) => (command === 'write_file_at' ? 'Could not write: No space left on device (os error 28)' : undefined));
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: ['Trip'] });
    fakeHost.reset();
    fakeHost.addFolder(DIR);
    expect((await syncNotebooksFolder()).written).toBe(1);
  });
});

describe('taking in foreign files', () => {
  it('takes in a foreign backup once, keeping its id and its file name', async () => {
    const { id, text } = await foreignBackup('From the laptop');
    fakeHost.putFile(DIR, 'From the laptop.diary', text);
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: ['From the laptop'], skipped: [], failed: [] });
    expect((await db.notebooks.get(id))?.title).toBe('From the laptop');
    expect((await readManifest()).files[id].name).toBe('From the laptop.diary');

    tick();
    fakeHost.putFile(DIR, 'From the laptop.diary', text);
    fakeHost.calls.length = 0;
    await syncNotebooksFolder();
    expect(fakeHost.count('read_diary')).toBe(0);
    expect(await db.notebooks.count()).toBe(1);
  });

  it('numbers a clashing title and writes the local notebook under a fresh name', async () => {
    const { id, text } = await foreignBackup('Trip');
    fakeHost.putFile(DIR, 'Trip.diary', text);
    const local = await notebook('Trip');
    await syncNotebooksFolder();
    expect((await db.notebooks.get(id))?.title).toBe('Trip (1)');
    expect(fakeHost.names(DIR)).toEqual(['Trip (1).diary', 'Trip.diary']);
    expect(idInFile('Trip (1).diary')).toBe(local.id);
    expect(idInFile('Trip.diary')).toBe(id);
  });

  it.each([
    ['a file of a notebook held here, the trash included', 'held'],
    ['a file that is not a backup', 'junk'],
  ])('reads %s once, until it changes', async (_, kind) => {
    let text = 'not a backup';
    if (kind === 'held') {
      // With a file of its own: a file found holding a notebook without one
      // becomes its file (see 'a kill that loses the manifest').
      const held = await notebook('Held');
      await syncNotebooksFolder();
      text = await (await buildBackup(held.id)).text();
      await trashNotebook(held.id);
    }
    fakeHost.putFile(DIR, 'Other.diary', text);
    const first = await syncNotebooksFolder();
    expect(first.skipped).toEqual(kind === 'junk' ? ['Other.diary'] : []);
    expect(first.added).toEqual([]);

    fakeHost.calls.length = 0;
    expect((await syncNotebooksFolder()).skipped).toEqual([]);
    expect(fakeHost.count('read_diary')).toBe(0);

    tick();
    fakeHost.putFile(DIR, 'Other.diary', text);
    await syncNotebooksFolder();
    expect(fakeHost.count('read_diary')).toBe(1);
    expect(await db.notebooks.count()).toBe(kind === 'held' ? 1 : 0);
  });

  it('never lists names the file commands refuse', async () => {
    const { text } = await foreignBackup('Dots');
    fakeHost.putFile(DIR, 'two..dots.diary', text);
    fakeHost.putFile(DIR, `${'x'.repeat(215)}.diary`, text);
    expect((await syncNotebooksFolder()).added).toEqual([]);
  });
});

describe('a pass stopped by a kill', () => {
  /** The shelf's titles and the folder's names after two full passes. */
  async function settled(): Promise<{ titles: string[]; names: string[] }> {
    for (let i = 0; i < 2; i += 1) {
      tick();
      await syncNotebooksFolder();
    }
    const titles = (await db.notebooks.toArray()).map((nb) => nb.title).sort();
    return { titles, names: fakeHost.names(DIR) };
  }

  it.each([
    ['a take-in keeping the file\'s id', async () => {
      fakeHost.putFile(DIR, 'From the laptop.diary', (await foreignBackup('From the laptop')).text);
    }],
    ['a take-in under a new id (the file\'s is too short)', async () => {
      fakeHost.putFile(DIR, 'From the laptop.diary', await backupWithId('From the laptop', 'short'));
    }],
    ['a take-in under a new id (the file has none)', async () => {
      fakeHost.putFile(DIR, 'Old.diary', await backupWithId('Old', undefined));
    }],
    ['a take-in of a clashing title and the local notebook written', async () => {
      fakeHost.putFile(DIR, 'Trip.diary', await backupWithId('Trip', 'x'));
      await notebook('Trip');
    }],
    ['writes of new notebooks', async () => {
      await notebook('Trip');
      await notebook('Work');
    }],
    ['a retitled notebook written under its new name', async () => {
      const trip = await notebook('Trip');
      await syncNotebooksFolder();
      tick();
      await updateNotebook(trip.id, { title: 'Trip 2026' });
    }],
    ['a retitled notebook whose old file could not be removed', async () => {
      const trip = await notebook('Trip');
      await syncNotebooksFolder();
      tick();
      await updateNotebook(trip.id, { title: 'Trip 2026' });
      let refused = false;
      fakeHost.failWhen((command) =>
        command === 'remove_diary' && !refused ? ((refused = true), 'Device or resource busy') : undefined,
      );
    }],
  ])('at any command of %s, the next start takes nothing in twice and writes no second file', async (_, arrange) => {
    await arrange();
    const uninterrupted = await settled();
    for (const perform of [true, false]) {
      for (let n = 1; ; n += 1) {
        await freshWorld();
        await arrange();
        tick();
        if (!(await passKilledAt(n, perform))) break;
        expect(await settled(), `killed at command ${n}, ${perform ? 'after' : 'before'} it was carried out`).toEqual(
          uninterrupted,
        );
        await expectOneFilePerNotebook();
      }
    }
  });

  it('keeps the one file of a notebook trashed after its write went unrecorded, for when it comes back', async () => {
    const trip = await notebook('Trip');
    const killed = fakeHost.killAt((command) => command === 'write_file_at');
    void runFolderPass();
    await killed;
    await loadFolderRecords();
    tick();
    await trashNotebook(trip.id);
    await syncNotebooksFolder();
    tick();
    await restoreFromTrash(trip.id);
    expect((await syncNotebooksFolder()).written).toBe(1);
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary']);
  });

  it('leaves a file of another computer alone that arrived under the name it was about to write', async () => {
    await notebook('Trip');
    const killed = fakeHost.killAt((command) => command === 'write_file_at', false);
    void runFolderPass();
    await killed;
    const { id, text } = await foreignBackup('Trip');
    fakeHost.putFile(DIR, 'Trip.diary', text);
    await loadFolderRecords();
    tick();
    expect(await syncNotebooksFolder()).toEqual({ written: 1, added: ['Trip (1)'], skipped: [], failed: [] });
    expect(fakeHost.text(DIR, 'Trip.diary')).toBe(text);
    expect(idInFile('Trip.diary')).toBe(id);
    expect(fakeHost.names(DIR)).toEqual(['Trip (1).diary', 'Trip.diary']);
  });
});

describe("the user's own files in the folder", () => {
  it('leaves alone two files holding a notebook of this computer that it never wrote', async () => {
    const trip = await notebook('Trip');
    const text = await (await buildBackup(trip.id)).text();
    fakeHost.putFile(DIR, 'Trip.diary', text);
    fakeHost.putFile(DIR, 'Trip (1).diary', text);
    expect(await syncNotebooksFolder()).toEqual({ written: 1, added: [], skipped: [], failed: [] });
    expect(fakeHost.names(DIR)).toEqual(['Trip (1).diary', 'Trip (2).diary', 'Trip.diary']);
    expect(fakeHost.text(DIR, 'Trip.diary')).toBe(text);
    expect(fakeHost.text(DIR, 'Trip (1).diary')).toBe(text);
    expect((await readManifest()).files[trip.id].name).toBe('Trip (2).diary');
  });

  it('never replaces or removes a copy or a renamed file, after edits, the same folder chosen again and a restart', async () => {
    const journey = await notebook('Journey');
    const page = await insertPage(journey.id);
    await syncNotebooksFolder();
    const edit = async (word: string) => {
      tick();
      await updatePage(page.id, { contentHTML: `<p>${word}</p>` });
      await syncNotebooksFolder();
    };

    const copy = fakeHost.text(DIR, 'Journey.diary');
    fakeHost.putFile(DIR, 'Journey - version one.diary', copy);
    await edit('second');
    expect(fakeHost.text(DIR, 'Journey.diary')).toContain('second');

    const renamed = fakeHost.text(DIR, 'Journey.diary');
    fakeHost.deleteFile(DIR, 'Journey.diary');
    fakeHost.putFile(DIR, 'Journey old.diary', renamed);
    await edit('third');
    await edit('fourth');

    await setNotebooksFolder(DIR);
    await edit('fifth');
    await loadFolderRecords();
    await edit('sixth');
    expect(fakeHost.names(DIR)).toEqual(['Journey (1).diary', 'Journey - version one.diary', 'Journey old.diary']);
    expect(fakeHost.text(DIR, 'Journey - version one.diary')).toBe(copy);
    expect(fakeHost.text(DIR, 'Journey old.diary')).toBe(renamed);
    expect(fakeHost.text(DIR, 'Journey (1).diary')).toContain('sixth');
  });
});

describe('files without an id', () => {
  it.each([
    ['a notebook with a file of its own', async () => {
      const trip = await notebook('Trip');
      await syncNotebooksFolder();
      const doc = JSON.parse(await (await buildBackup(trip.id)).text()) as { notebook: Record<string, unknown> };
      delete doc.notebook.id;
      return JSON.stringify(doc);
    }],
    ['a notebook made at another time', async () => {
      const text = await backupWithId('Trip', undefined);
      await trashNotebook((await notebook('Trip')).id);
      return text;
    }],
  ])('still takes in a file without an id that looks like %s', async (_, arrange) => {
    fakeHost.putFile(DIR, 'Trip copy.diary', await arrange());
    expect((await syncNotebooksFolder()).added).toEqual(['Trip (1)']);
  });
});

describe('records kept by an earlier version in local storage', () => {
  it('are taken over once, so that nothing is taken in or written again, and never written back', async () => {
    const { id: laptopId, text } = await foreignBackup('From the laptop');
    fakeHost.putFile(DIR, 'From the laptop.diary', text);
    await notebook('Trip');
    await syncNotebooksFolder();
    // What that version left: the same records, under its keys only.
    const manifest = await readManifest();
    await db.bookkeeping.clear();
    localStorage.setItem(LEGACY_FOLDER_KEYS.path, DIR);
    localStorage.setItem(LEGACY_FOLDER_KEYS.manifest, JSON.stringify(manifest));
    const names = fakeHost.names(DIR);

    await loadFolderRecords();
    expect(notebooksFolderPath()).toBe(DIR);
    fakeHost.calls.length = 0;
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: [] });
    expect(fakeHost.count('read_diary')).toBe(0);
    expect(fakeHost.names(DIR)).toEqual(names);
    expect((await readManifest()).files[laptopId].name).toBe('From the laptop.diary');
    expect(Object.values(LEGACY_FOLDER_KEYS).map((key) => localStorage.getItem(key))).toEqual([null, null, null]);

    // Stopping is kept, even should the old keys come back.
    await setNotebooksFolder('');
    localStorage.setItem(LEGACY_FOLDER_KEYS.path, DIR);
    await loadFolderRecords();
    expect(notebooksFolderPath()).toBe('');
  });
});

describe('a notebook too large to read back', () => {
  it('is not written, and is listed among the failed with the reason', async () => {
    const atlas = await notebook('Atlas');
    const page = await insertPage(atlas.id);
    await updatePage(page.id, { contentHTML: `<p>${'map '.repeat(20_000)}</p>` });
    await notebook('Trip');
    const result = await syncNotebooksFolder();
    expect(result).toEqual({ written: 1, added: [], skipped: [], failed: ['Atlas'], tooLarge: ['Atlas'] });
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary']);
    expect(mirrorResultSentence(result)).toBe(
      '1 notebook saved to the folder; could not save Atlas (larger than 200 MB, too large to read back from the folder).',
    );
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: ['Atlas'], tooLarge: ['Atlas'] });

    // Made small enough, it is written.
    tick();
    await updatePage(page.id, { contentHTML: '<p>one map</p>' });
    expect((await syncNotebooksFolder()).written).toBe(1);
    expect(fakeHost.names(DIR)).toEqual(['Atlas.diary', 'Trip.diary']);
  });
});

describe('one pass at a time', () => {
  it('gives every caller during a pass the one queued re-run', async () => {
    await notebook('Trip');
    const open = fakeHost.hold();
    const running = syncNotebooksFolder();
    const waiting = [syncNotebooksFolder(), syncNotebooksFolder(), syncNotebooksFolder()];
    expect(waiting[1]).toBe(waiting[0]);
    open();
    expect((await running).written).toBe(1);
    const results = await Promise.all(waiting);
    expect(results.every((r) => r === results[0])).toBe(true);
    expect(results[0].written).toBe(0);
    expect(fakeHost.count('list_diaries')).toBe(4);
  });

  it('runs the re-run after a failed pass too', async () => {
    let listings = 0;
    fakeHost.failWhen((command) => (command === 'list_diaries' && ++listings === 1 ? 'Input/output error' : undefined));
    const open = fakeHost.hold();
    const failing = syncNotebooksFolder();
    const rerun = syncNotebooksFolder();
    open();
    await expect(failing).rejects.toBe('Input/output error');
    await expect(rerun).resolves.toEqual({ written: 0, added: [], skipped: [], failed: [] });
  });
});

describe('a failing pass', () => {
  it('leaves no duplicates behind when it fails part-way', async () => {
    const { text } = await foreignBackup('From the laptop');
    fakeHost.putFile(DIR, 'From the laptop.diary', text);
    await notebook('Trip');
    let listings = 0;
    fakeHost.failWhen((command) =>
      command === 'list_diaries' && ++listings === 2 ? 'Could not read the folder: Input/output error (os error 5)' : undefined,
    );
    await expect(syncNotebooksFolder()).rejects.toMatch('Input/output error');
    expect(await db.notebooks.count()).toBe(2);
    expect(fakeHost.names(DIR)).toEqual(['From the laptop.diary', 'Trip.diary']);

    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: [] });
    expect(await db.notebooks.count()).toBe(2);
    expect(fakeHost.names(DIR)).toEqual(['From the laptop.diary', 'Trip.diary']);
  });

  it('shows the problem sentence until a pass succeeds', async () => {
    const heard = vi.fn();
    window.addEventListener(FOLDER_PROBLEM_EVENT, heard);
    try {
      fakeHost.removeFolder(DIR);
      await expect(syncNotebooksFolder()).rejects.toBeDefined();
      expect(folderProblem()).toBe(
        `${FOLDER_TEXTS.unreachable} (The notebooks folder is missing or cannot be reached.)`,
      );
      await expect(syncNotebooksFolder()).rejects.toBeDefined();
      expect(heard).toHaveBeenCalledTimes(1);

      fakeHost.addFolder(DIR);
      await syncNotebooksFolder();
      expect(folderProblem()).toBe('');
      expect(heard).toHaveBeenCalledTimes(2);
    } finally {
      window.removeEventListener(FOLDER_PROBLEM_EVENT, heard);
    }
  });
});

describe('the folder setting', () => {
  it('keeps the bookkeeping for the same folder and starts afresh for another', async () => {
    await notebook('Trip');
    await syncNotebooksFolder();
    setNotebooksFolder(DIR);
    expect(Object.keys((await readManifest()).files)).toHaveLength(1);
    setNotebooksFolder('/elsewhere');
    expect(await readManifest()).toEqual({ files: {}, seen: {} });
    await setNotebooksFolder('');
    expect(notebooksFolderPath()).toBe('');
    expect(await db.bookkeeping.get(FOLDER_RECORDS.path)).toBeUndefined();
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: [] });
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary']);
  });
});

describe('a folder changed during a pass', () => {
  const OTHER = '/media/stick/Notebooks';

  it.each([
    ['the pass ends', undefined],
    ['the pass fails at its last listing', 'Could not read the folder: Input/output error (os error 5)'],
  ])('keeps the old folder\'s bookkeeping out of the new one when %s', async (_, lastListingError) => {
    fakeHost.addFolder(OTHER);
    const { id, text } = await foreignBackup('Journal');
    fakeHost.putFile(OTHER, 'Journal.diary', text);
    const local = await notebook('Journal');
    let listings = 0;
    fakeHost.failWhen((command, args) => {
      // The user picks another folder while this pass writes into the old one.
      if (command === 'write_file_at') setNotebooksFolder(OTHER);
      const inOldFolder = !(args instanceof Uint8Array) && args.dir === DIR;
      return command === 'list_diaries' && inOldFolder && ++listings === 2 ? lastListingError : undefined;
    });
    await syncNotebooksFolder().catch(() => undefined);
    expect(fakeHost.names(DIR)).toEqual(['Journal.diary']);
    expect(await readManifest()).toEqual({ files: {}, seen: {} });

    expect(await syncNotebooksFolder()).toEqual({ written: 1, added: ['Journal (1)'], skipped: [], failed: [] });
    expect(fakeHost.names(OTHER)).toEqual(['Journal (1).diary', 'Journal.diary']);
    expect(idInFile('Journal.diary', OTHER)).toBe(id);
    expect(idInFile('Journal (1).diary', OTHER)).toBe(local.id);
  });

  it('stores nothing once the folder is no longer used', async () => {
    await notebook('Trip');
    fakeHost.failWhen((command) => {
      if (command === 'write_file_at') setNotebooksFolder('');
      return undefined;
    });
    await syncNotebooksFolder();
    expect(await readManifest()).toEqual({ files: {}, seen: {} });
  });
});

describe('automatic passes', () => {
  it('runs a pass 6 s after the last store write while a folder is set', async () => {
    startFolderAutoSync();
    const nb = await notebook('Trip');
    const page = await insertPage(nb.id);
    await vi.advanceTimersByTimeAsync(5000);
    await updatePage(page.id, { contentHTML: '<p>more</p>' });
    await vi.advanceTimersByTimeAsync(5999);
    expect(fakeHost.count('list_diaries')).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(fakeHost.count('list_diaries')).toBe(2));
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary']);

    setNotebooksFolder('');
    fakeHost.calls.length = 0;
    await updatePage(page.id, { contentHTML: '<p>even more</p>' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fakeHost.calls).toEqual([]);
  });

  it('runs one pass 4 s after start when a folder is set', async () => {
    await notebook('Trip');
    const stop = startFolderMirror();
    await vi.advanceTimersByTimeAsync(3999);
    expect(fakeHost.count('list_diaries')).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(fakeHost.names(DIR)).toEqual(['Trip.diary']));
    stop();
  });
});

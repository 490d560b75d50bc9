import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { callDrive, openDrivePage, signInPage } from '../support/drivePage';
import { startFakeGoogle, type FakeGoogle } from '../support/fakeServer/google';
import type { FakeFile } from '../support/fakeServer/googleState';
import type { SyncRecords } from '../../web/drive/syncRecords';

// Bringing notebooks back from the Drive folder, finding duplicates there and
// here, and moving Drive copies to the Drive trash: the real IndexedDB of the
// engine against the local fake of Drive.

const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const NOT_CONNECTED = 'Not connected to Google Drive.';

type Records = SyncRecords;
const NO_RECORDS: Records = { files: {}, seen: {}, alias: {}, skipped: {}, needs: {}, sent: {}, localStamps: {}, localMarks: {}, titles: {}, uploadedOver: {}, fingerprints: {}, oversize: {} };

let browser: Browser;
let fake: FakeGoogle;
let page: Page;
let folder: FakeFile;

beforeAll(async () => {
  browser = await launchBrowser();
  fake = await startFakeGoogle();
});
afterAll(async () => {
  await browser?.close();
  await fake?.server.close();
});

beforeEach(async () => {
  fake.state.files.clear();
  fake.faults.clear();
  page = await openDrivePage(browser, fake, true);
  await signInPage(page, fake);
  folder = fake.state.addFolder(FOLDER_NAME);
});
afterEach(() => page?.close());

async function drive<T>(name: string, ...args: unknown[]): Promise<T> {
  const outcome = await callDrive<T>(page, name, ...args);
  if (outcome && typeof outcome === 'object' && 'failed' in outcome) throw new Error(outcome.message);
  return outcome as T;
}

/** A notebook here whose first page holds `html`, with its `.diary` document. */
function localNotebook(title: string, html: string, createdAt?: number): Promise<{ id: string; backup: string }> {
  return page.evaluate(
    async ([t, text, created]) => {
      const store = (window as any).__folioStore;
      const nb = await store.createNotebook(t, '', '', 'berry');
      const [first] = await store.loadPages(nb.id);
      await store.updatePage(first.id, { contentHTML: text });
      if (created !== null) await store.db.notebooks.update(nb.id, { createdAt: created });
      return { id: nb.id, backup: await (await store.buildBackup(nb.id)).text() };
    },
    [title, html, createdAt ?? null] as const,
  );
}

/** The same document with another notebook id, as another computer made it. */
function withNotebookId(backup: string, id: string): string {
  const doc = JSON.parse(backup);
  doc.notebook.id = id;
  return JSON.stringify(doc);
}

function driveFile(name: string, appProperties: Record<string, string>, content = ''): FakeFile {
  return fake.state.addFile({ name, parents: [folder.id], appProperties }, Buffer.from(content));
}

function records(): Promise<Records> {
  return drive<Records>('readSyncRecords', folder.id);
}

function setRecords(changes: Partial<Records>): Promise<void> {
  return page.evaluate(
    async ([folderId, r]) => {
      const drive = (window as any).__folioDrive;
      await drive.writeSyncRecords(folderId, { ...(await drive.readSyncRecords(folderId)), ...r });
    },
    [folder.id, changes] as const,
  );
}

/** Every name clash is answered with `choice` and noted in `__clashes`. */
function answerClashes(choice: 'add' | 'skip'): Promise<void> {
  return page.evaluate((c) => {
    const clashes: unknown[] = [];
    Object.assign(window, { __clashes: clashes });
    (window as any).__folioStore.setClashPrompt(async (info: unknown) => {
      clashes.push(info);
      return { choice: c, all: false };
    });
  }, choice);
}

/**
 * Calls `name` with its arguments and a progress callback; answers the
 * result and every progress call.
 */
function withProgress<T>(name: string, ...args: unknown[]): Promise<{ result: T; progress: number[][] }> {
  return page.evaluate(
    async ([fn, list]) => {
      const progress: number[][] = [];
      const result = await (window as any).__folioDrive[fn](...list, (done: number, total: number) =>
        progress.push([done, total]),
      );
      return { result, progress };
    },
    [name, args] as const,
  );
}

function driveRequestsSince(start: number): string[] {
  return fake.server.log
    .slice(start)
    .filter((entry) => entry.method !== 'OPTIONS')
    .map((entry) => `${entry.method} ${entry.path.split('?')[0]}`);
}

describe('notebooks only in Drive', () => {
  it('lists the folder’s notebooks that no notebook here holds or syncs into, sorted by title', async () => {
    const live = await localNotebook('Here', '<p>here</p>');
    const trashed = await localNotebook('Binned', '<p>binned</p>');
    await page.evaluate((id) => (window as any).__folioStore.trashNotebook(id), trashed.id);
    await setRecords({ alias: { [live.id]: 'remote-twin-01' } });
    const rows: [string, string, Record<string, string>, string | null, number][] = [
      ['without nbId', 'loose.diary', { title: 'Loose', stamp: '5' }, null, 0],
      ['of a notebook here', 'Here.diary', { nbId: live.id, stamp: '5' }, null, 0],
      ['of a notebook in the trash here', 'Binned.diary', { nbId: trashed.id }, null, 0],
      ['linked by an alias', 'Twin.diary', { nbId: 'remote-twin-01', title: 'Twin' }, null, 0],
      ['with a title property', 'b.diary', { nbId: 'gone-notebook-1', title: 'beta', stamp: '20' }, 'beta', 20],
      ['of the same nbId, a stamp past the range', 'a.diary', { nbId: 'gone-notebook-1', title: 'Alpha', stamp: '1e400' }, 'Alpha', 0],
      ['titled by its name', 'Zed.DIARY', { nbId: 'gone-notebook-2' }, 'Zed', 0],
    ];
    const files = rows.map(([, name, properties]) => driveFile(name, properties));
    const expected = rows
      .map(([, , properties, title, stamp], i) => ({ fileId: files[i].id, nbId: properties.nbId, title, stamp }))
      .filter((item) => item.title !== null);
    const order = ['Alpha', 'beta', 'Zed'];
    expect(await drive('listDriveOnlyNotebooks')).toEqual(
      order.map((title) => expected.find((item) => item.title === title)),
    );
  });

  it('brings back a notebook deleted here for good under its own id, with its Drive stamp kept and seen', async () => {
    await answerClashes('add');
    const gone = await localNotebook('Diary', '<p>kept in Drive</p>');
    const stamp = Date.now();
    await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), gone.id);
    await localNotebook('Diary', '<p>a new one</p>');
    const file = driveFile('Diary.diary', { nbId: gone.id, stamp: String(stamp), title: 'Diary' }, gone.backup);
    await setRecords({ files: { [gone.id]: file.id }, seen: { [gone.id]: 1 }, skipped: { [gone.id]: 1 }, needs: { [gone.id]: 'Diary' } });

    const listed = await drive<unknown[]>('listDriveOnlyNotebooks');
    expect(listed).toEqual([{ fileId: file.id, nbId: gone.id, title: 'Diary', stamp }]);
    const start = fake.server.log.length;
    expect(await withProgress('bringBackFromDrive', listed)).toEqual({
      result: { added: 1, skipped: 0 },
      progress: [
        [0, 1],
        [1, 1],
      ],
    });

    const back = await page.evaluate(async (id) => {
      const store = (window as any).__folioStore;
      const nb = await store.db.notebooks.get(id);
      return { title: nb.title, updatedAt: nb.updatedAt, changeStamp: await store.computeChangeStamp(id, nb.updatedAt) };
    }, gone.id);
    expect(back).toEqual({ title: 'Diary (1)', updatedAt: stamp, changeStamp: stamp });
    expect(await page.evaluate(() => (window as any).__clashes)).toMatchObject([
      { title: 'Diary', numbered: 'Diary (1)', identical: false, remaining: 0 },
    ]);
    expect(await records()).toEqual({
      ...NO_RECORDS,
      files: { [gone.id]: file.id },
      seen: { [gone.id]: stamp },
      localStamps: { [gone.id]: stamp },
      localMarks: { [gone.id]: expect.any(String) },
      titles: { [gone.id]: 'Diary (1)' },
    });
    expect(driveRequestsSince(start).filter((request) => !request.startsWith('GET'))).toEqual([]);
    expect(await drive('listDriveOnlyNotebooks')).toEqual([]);
  });

  it.each([
    ['identical, with no Drive file yet', '<p>Rome</p>', () => ({}), true],
    ['identical, with a Drive file of its own', '<p>Rome</p>', (id: string) => ({ files: { [id]: 'own-file' } }), false],
    ['identical, already syncing into another', '<p>Rome</p>', (id: string) => ({ alias: { [id]: 'remote-other-1' } }), false],
    ['different', '<p>Paris</p>', () => ({}), false],
  ])('skipping a clash with a notebook %s', async (_name, localText, before: (id: string) => Partial<Records>, linked) => {
    await answerClashes('skip');
    const twin = await localNotebook('Trip', '<p>Rome</p>');
    await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), twin.id);
    const local = await localNotebook('Trip', localText);
    const garden = await localNotebook('Garden', '<p>roses</p>');
    await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), garden.id);
    const prior = before(local.id);
    await setRecords(prior);
    const tripFile = driveFile('Trip.diary', { nbId: 'remote-trip-01', stamp: '40', title: 'Trip' }, withNotebookId(twin.backup, 'remote-trip-01'));
    const gardenFile = driveFile('Garden.diary', { nbId: garden.id, stamp: '50', title: 'Garden' }, garden.backup);
    const items = [
      { fileId: tripFile.id, nbId: 'remote-trip-01', title: 'Trip', stamp: 40 },
      { fileId: gardenFile.id, nbId: garden.id, title: 'Garden', stamp: 50 },
    ];

    expect(await drive('bringBackFromDrive', items)).toEqual({ added: 1, skipped: 1 });
    expect(await page.evaluate(() => (window as any).__clashes)).toMatchObject([
      { title: 'Trip', identical: localText === '<p>Rome</p>', remaining: 1 },
    ]);
    const link = linked
      ? {
          alias: { [local.id]: 'remote-trip-01' },
          seen: { [local.id]: 40 },
          localStamps: { [local.id]: expect.any(Number) },
          localMarks: { [local.id]: expect.any(String) },
        }
      : { alias: {}, seen: {}, localStamps: {}, localMarks: {} };
    expect(await records()).toEqual({
      ...NO_RECORDS,
      ...prior,
      files: { ...prior.files, [garden.id]: gardenFile.id },
      seen: { ...link.seen, [garden.id]: 50 },
      alias: { ...prior.alias, ...link.alias },
      localStamps: { ...link.localStamps, [garden.id]: expect.any(Number) },
      localMarks: { ...link.localMarks, [garden.id]: expect.any(String) },
      titles: { [garden.id]: 'Garden' },
    });
    const listed = await drive<{ nbId: string }[]>('listDriveOnlyNotebooks');
    expect(listed.map((item) => item.nbId)).toEqual(linked ? [] : ['remote-trip-01']);
  });
});

describe('duplicates', () => {
  it('groups the Drive files of the same content, newest first, leaving out what is no notebook', async () => {
    const trip = await localNotebook('Trip', '<p>Rome</p>');
    const other = await localNotebook('Other', '<p>else</p>');
    const garden = await localNotebook('Garden', '<p>roses</p>');
    const tripElsewhere = withNotebookId(trip.backup, 'trip-elsewhere');
    const files = [
      driveFile('Trip.diary', { nbId: 'trip-elsewhere', stamp: '10' }, tripElsewhere),
      driveFile('notes.txt', {}, 'not a notebook'),
      driveFile('Trip copy.diary', { nbId: trip.id, stamp: '30', title: 'Trip copy' }, trip.backup),
      driveFile('Other.diary', { nbId: other.id, stamp: '5', title: 'Other' }, other.backup),
      driveFile('Trip (2).diary', { stamp: '20' }, tripElsewhere),
      driveFile('Garden.diary', { nbId: 'garden-first', stamp: '7', title: 'Garden' }, garden.backup),
      driveFile('Garden.diary', { nbId: 'garden-second', stamp: '7', title: 'Garden' }, garden.backup),
    ];
    const copy = (i: number, nbId: string, title: string, stamp: number, onThisComputer: boolean) => ({
      fileId: files[i].id,
      nbId,
      title,
      stamp,
      onThisComputer,
    });
    expect(await withProgress('findDriveDuplicates')).toEqual({
      result: [
        {
          copies: [
            copy(2, trip.id, 'Trip copy', 30, true),
            copy(4, '', 'Trip', 20, false),
            copy(0, 'trip-elsewhere', 'Trip', 10, false),
          ],
        },
        { copies: [copy(5, 'garden-first', 'Garden', 7, false), copy(6, 'garden-second', 'Garden', 7, false)] },
      ],
      progress: [0, 1, 2, 3, 4, 5, 6, 7].map((done) => [done, 7]),
    });
  });

  it('groups the notebooks here of the same content, the unnumbered and then the oldest first', async () => {
    const rows: [string, string, number][] = [
      ['Diary (1)', '<p>same</p>', 1000],
      ['Trip', '<p>single</p>', 1500],
      ['Diary', '<p>same</p>', 3000],
      ['Diary (2)', '<p>same</p>', 500],
      ['In the bin', '<p>same</p>', 100],
      ['Plans(3)', '<p>plans</p>', 900],
      ['Plans', '<p>plans</p>', 2000],
    ];
    const made = [];
    for (const [title, html, createdAt] of rows) made.push({ title, ...(await localNotebook(title, html, createdAt)) });
    await page.evaluate((id) => (window as any).__folioStore.trashNotebook(id), made[4].id);
    const groups = await drive<{ copies: { id: string; title: string; pages: number; createdAt: number; updatedAt: number }[] }[]>(
      'findLocalDuplicates',
    );
    // Groups come in store order, which is the order of the random ids.
    const titles = groups.map((group) => group.copies.map((c) => c.title)).sort((a, b) => a[0].localeCompare(b[0]));
    expect(titles).toEqual([
      ['Diary', 'Diary (2)', 'Diary (1)'],
      ['Plans(3)', 'Plans'],
    ]);
    expect(groups.find((group) => group.copies.length === 3)!.copies[0]).toEqual({ id: made[2].id, title: 'Diary', pages: 1, createdAt: 3000, updatedAt: expect.any(Number) });
  });

  it('moves chosen Drive files to the Drive trash and forgets every record of them', async () => {
    const files = ['a', 'b', 'c'].map((name) => driveFile(`${name}.diary`, { nbId: `${name}-notebook` }));
    const before = { 'nb-a': files[0].id, 'remote-a': files[0].id, 'nb-b': files[1].id, 'nb-c': files[2].id };
    await setRecords({ files: before, seen: { 'nb-a': 3 } });
    let start = fake.server.log.length;
    expect(await drive('trashDriveFiles', [])).toBe(0);
    expect(driveRequestsSince(start)).toEqual([]);
    expect(await records()).toEqual({ ...NO_RECORDS, files: before, seen: { 'nb-a': 3 } });

    start = fake.server.log.length;
    expect(await drive('trashDriveFiles', [files[0].id, files[1].id])).toBe(2);
    // Then the folder, whose records name them.
    expect(driveRequestsSince(start)).toEqual([
      `PATCH /drive/v3/files/${files[0].id}`,
      `PATCH /drive/v3/files/${files[1].id}`,
      'GET /drive/v3/files',
    ]);
    expect(files.map((file) => file.trashed)).toEqual([true, true, false]);
    expect(await records()).toEqual({ ...NO_RECORDS, files: { 'nb-c': files[2].id }, seen: { 'nb-a': 3 } });
  });
});

describe('a failure midway', () => {
  it.each(['bringBackFromDrive', 'trashDriveFiles'] as const)(
    '%s keeps what it did before the failure, and the records of it',
    async (operation) => {
      const made = [await localNotebook('First', '<p>one</p>'), await localNotebook('Second', '<p>two</p>')];
      const files = made.map((nb, i) => driveFile(`${i}.diary`, { nbId: nb.id, stamp: '9' }, nb.backup));
      for (const nb of made) await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), nb.id);
      const before = { [made[0].id]: files[0].id, [made[1].id]: files[1].id };
      await setRecords({ files: before });
      fake.faults.add({ kind: 500, path: `/drive/v3/files/${files[1].id}` });
      const args =
        operation === 'trashDriveFiles'
          ? files.map((file) => file.id)
          : made.map((nb, i) => ({ fileId: files[i].id, nbId: nb.id, title: `n${i}`, stamp: 9 }));
      expect(await callDrive(page, operation, args)).toEqual({ failed: 'Error', message: 'Google Drive error (500).' });
      const here = await page.evaluate(() => (window as any).__folioStore.db.notebooks.toCollection().primaryKeys());
      expect(here).toEqual(operation === 'bringBackFromDrive' ? [made[0].id] : []);
      expect(files.map((file) => file.trashed)).toEqual([operation === 'trashDriveFiles', false]);
      // A notebook brought back is recorded with it; a trash request is
      // recorded when all are done, and the next sync finds the file gone.
      const broughtBack = operation === 'bringBackFromDrive';
      const seen = broughtBack ? { [made[0].id]: 9 } : {};
      // The notebook brought back is in step with its Drive file.
      const localStamps = broughtBack ? { [made[0].id]: expect.any(Number) } : {};
      const localMarks = broughtBack ? { [made[0].id]: expect.any(String) } : {};
      const titles = broughtBack ? { [made[0].id]: 'First' } : {};
      expect(await records()).toEqual({ ...NO_RECORDS, files: before, seen, localStamps, localMarks, titles });
    },
  );
});

describe('taking turns with the sync and the connection', () => {
  /**
   * A notebook kept only in Drive, and the request of `operation` on it
   * held back until `release` is called.
   */
  async function heldOperation(operation: 'bringBackFromDrive' | 'trashDriveFiles') {
    const gone = await localNotebook('Kept', '<p>kept</p>');
    await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), gone.id);
    const file = driveFile('Kept.diary', { nbId: gone.id, stamp: '9', title: 'Kept' }, gone.backup);
    await setRecords({ files: { [gone.id]: file.id } });
    let release = () => {};
    const until = new Promise<void>((resolve) => (release = resolve));
    fake.faults.add({ kind: 'delay', path: `/drive/v3/files/${file.id}`, until });
    const args = operation === 'trashDriveFiles' ? [[file.id]] : [[{ fileId: file.id, nbId: gone.id, title: 'Kept', stamp: 9 }]];
    const start = () =>
      page.evaluate(
        ([fn, list]) => {
          (window as any).__operation = (window as any).__folioDrive[fn](...list).then(
            (value: unknown) => ({ value }),
            (error: Error) => ({ error: error.message }),
          );
        },
        [operation, args] as const,
      );
    return { gone, file, release, start, outcome: () => page.evaluate(() => (window as any).__operation) };
  }

  it.each([
    ['bringBackFromDrive', { value: { added: 1, skipped: 0 } }, true],
    ['trashDriveFiles', { value: 1 }, false],
  ] as const)('%s waits for a turn in flight and keeps what it wrote', async (operation, result, kept) => {
    const held = await heldOperation(operation);
    // A turn in flight (a sync run, say) that records a notebook's file as it ends.
    await page.evaluate((folderId) => {
      const drive = (window as any).__folioDrive;
      Object.assign(window, {
        __turn: drive.inDriveTurn(async () => {
          await new Promise((resolve) => Object.assign(window, { __endTurn: resolve }));
          const records = await drive.readSyncRecords(folderId);
          records.files['synced-meanwhile'] = 'f-synced';
          await drive.writeSyncRecords(folderId, records);
        }),
      });
    }, folder.id);
    await held.start();
    // Gives an operation that did not wait its turn the time to read the records.
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.evaluate(() => (window as any).__endTurn());
    held.release();
    expect(await held.outcome()).toEqual(result);
    const files = { 'synced-meanwhile': 'f-synced', ...(kept ? { [held.gone.id]: held.file.id } : {}) };
    expect((await records()).files).toEqual(files);
  });

  it.each(['bringBackFromDrive', 'trashDriveFiles'] as const)(
    '%s stopped by a disconnect writes nothing back',
    async (operation) => {
      const held = await heldOperation(operation);
      await held.start();
      await expect.poll(() => fake.server.log.some((entry) => entry.path.startsWith(`/drive/v3/files/${held.file.id}`))).toBe(true);
      await drive('disconnectDrive');
      held.release();
      expect(await held.outcome()).toEqual({ error: NOT_CONNECTED });
      const left = await page.evaluate(async () => ({
        keys: Object.keys(localStorage).filter((key) => key.startsWith('fv:drive:')),
        notebooks: await (window as any).__folioStore.db.notebooks.count(),
      }));
      expect(left).toEqual({ keys: [], notebooks: 0 });
    },
  );
});

import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { launchHost, waitFor, type Display, type HostSession } from '../support/host';
import { startDriveHostBed, stopDriveHostBed } from '../support/driveHostBed';
import type { SessionKeyring } from '../support/keyring';
import { addStoreNotebook, editStoreNotebook } from '../support/hostStore';
import type { FakeGoogle } from '../support/fakeServer/google';
import type { FaultRule } from '../support/fakeServer/faults';
import type { FakeFile } from '../support/fakeServer/googleState';
import { driveSyncStats, type DriveSyncStats } from '../../web/drive/syncStats';
import { readDriveRecords, setDriveRecords, type StoredRecords } from '../support/driveRecords';

// Two-way sync in the real host (its IndexedDB, its keychain on a private
// gnome-keyring) against the local fake of Drive.

const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const FULL_SENTENCE =
  "We couldn't sync your notebook because your Google Drive doesn't have enough available storage. Free up some space in Google Drive and try again.";
const NOT_CONNECTED = 'Not connected to Google Drive.';
// The root's first timed run comes this long after start; the suite signs
// in only after it has passed, so that no run of its own joins the tests.
const FIRST_TIMED_RUN_MS = 8_000;

type Stats = DriveSyncStats;
interface LocalNotebook {
  id: string;
  title: string;
  html: string;
  updatedAt: number;
}

let display: Display;
let keyring: SessionKeyring;
let fake: FakeGoogle;
let home: string;
let host: HostSession;
let page: Page;

beforeAll(async () => {
  ({ display, home, keyring, fake } = await startDriveHostBed());
  host = await launchHost({ home, display, env: { ...keyring.env, FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin } });
  page = host.page!;
  // The root starts its timer in an effect before the one that installs
  // `__folioOpenNotebook`: once that hook is there, the timer is running. A
  // slow start of the host can take seconds, so the wait counts from here.
  await waitFor(
    () => page.evaluate(() => '__folioDrive' in window && '__folioStore' in window && '__folioOpenNotebook' in window),
    'the test hooks',
  );
  await new Promise((resolve) => setTimeout(resolve, FIRST_TIMED_RUN_MS + 2_000));
}, 180_000);

afterAll(async () => {
  await stopDriveHostBed({ display, home, keyring, fake }, host);
});

afterEach(() => {
  for (const release of held.splice(0)) release();
});

beforeEach(async () => {
  fake.state.files.clear();
  fake.state.quotaBytes = Number.POSITIVE_INFINITY;
  fake.faults.clear();
  await page.evaluate(async () => {
    const w = window as any;
    await w.__folioDrive.waitForDriveSync();
    await w.__folioDrive.disconnectDrive();
    await w.__folioStore.db.notebooks.clear();
    await w.__folioStore.db.pages.clear();
    await w.__folioStore.db.bookkeeping.clear();
    localStorage.clear();
  });
  // Tokens as a sign-in stores them: in the keychain, with the flag set.
  const tokens = fake.state.issueTokens();
  await page.evaluate(
    (token) => (window as any).__folioDrive.storeDriveTokens(token),
    { ...tokens, expires: Date.now() + 3_500_000 },
  );
});

/** Runs one function of a test hook in the page: {ok} or {failed: message}. */
function hook<T>(where: '__folioDrive' | '__folioStore', name: string, ...args: unknown[]) {
  return page.evaluate(
    async (target, fn, list) => {
      try {
        return { ok: (await (window as any)[target][fn](...list)) ?? null };
      } catch (error) {
        return { failed: (error as Error).message ?? String(error) };
      }
    },
    where,
    name,
    args,
  ) as Promise<{ ok?: T; failed?: string }>;
}

async function sync(options: { interactive?: boolean } = {}): Promise<Stats> {
  const { ok, failed } = await hook<Stats>('__folioDrive', 'syncDrive', options);
  if (failed !== undefined) throw new Error(failed);
  return ok!;
}

const stats = driveSyncStats;

const addNotebook = (title: string, html?: string) => addStoreNotebook(page, title, html);
const editNotebook = (id: string, html: string) => editStoreNotebook(page, id, html);

function localNotebooks(): Promise<LocalNotebook[]> {
  return page.evaluate(async () => {
    const store = (window as any).__folioStore;
    const all = await store.db.notebooks.toArray();
    const out = [];
    for (const nb of all) {
      const [first] = await store.loadPages(nb.id);
      out.push({ id: nb.id, title: nb.title, html: first?.contentHTML ?? '', updatedAt: nb.updatedAt });
    }
    return out.sort((a: LocalNotebook, b: LocalNotebook) => a.title.localeCompare(b.title));
  });
}

/** The sync's records of the folder of the last run (or the present one). */
async function recorded(): Promise<StoredRecords> {
  return (await readDriveRecords(page, findFolder()?.id)).records;
}

const pendingRemove = async () => (await readDriveRecords(page)).pendingRemove;

/** Records as earlier runs in the present folder left them. */
const setRecords = (patch: Partial<StoredRecords>) => setDriveRecords(page, folder().id, patch);

function findFolder(): FakeFile | undefined {
  return [...fake.state.files.values()].find((file) => file.name === FOLDER_NAME && !file.trashed);
}

/**
 * The application folder; made here only for files put in from elsewhere,
 * never while a run may be looking for it.
 */
function folder(): FakeFile {
  return findFolder() ?? fake.state.addFolder(FOLDER_NAME);
}

/** The notebook files in the application folder, trash left out. */
function driveNotebooks(): FakeFile[] {
  const id = findFolder()?.id;
  return [...fake.state.files.values()].filter((file) => id && file.parents.includes(id) && !file.trashed);
}

// Answers held back by a test, let go after it whatever its outcome, so that
// no run stays in flight into the next test.
const held: (() => void)[] = [];

/**
 * Holds back the answer of the next request matching `rule`; answers the
 * function that lets it go.
 */
function holdAnswer(rule: Omit<FaultRule, 'kind' | 'until'>): () => void {
  let release!: () => void;
  fake.faults.add({ ...rule, kind: 'delay', until: new Promise<void>((resolve) => (release = resolve)) });
  held.push(release);
  return release;
}

function driveFileOf(nbId: string): FakeFile {
  const file = driveNotebooks().find((f) => f.appProperties.nbId === nbId);
  if (!file) throw new Error(`no Drive file for ${nbId}`);
  return file;
}

/** A `.diary` document of one page. */
function diary(id: string, title: string, html: string, stamp: number): Buffer {
  const doc = {
    format: 'folio-verse-backup',
    version: 1,
    notebook: { id, title, owner: '', startDate: '', theme: 'classic', createdAt: 1, updatedAt: stamp },
    pages: [{ title: '', date: '', contentHTML: html, images: [], shapes: [], tags: [], createdAt: 1, updatedAt: stamp }],
  };
  return Buffer.from(JSON.stringify(doc));
}

/** A notebook written into the folder from elsewhere. */
function putDriveNotebook(nbId: string, title: string, html: string, stamp: number | string): FakeFile {
  return fake.state.addFile(
    { name: `${title}.diary`, parents: [folder().id], appProperties: { nbId, stamp: String(stamp), title } },
    diary(nbId, title, html, Number(stamp) || 1),
  );
}

/** Another computer's upload of a new version of `file`. */
function editElsewhere(file: FakeFile, html: string, stamp: number) {
  const { nbId, title } = file.appProperties;
  file.versions.push(diary(nbId, title, html, stamp));
  file.appProperties.stamp = String(stamp);
}

/** The requests sent since `mark`, preflights left out, as "METHOD path". */
function requestsSince(mark: number): string[] {
  return fake.server.log
    .slice(mark)
    .filter((entry) => entry.method !== 'OPTIONS')
    .map((entry) => `${entry.method} ${entry.path.split('?')[0]}`);
}

/** Lets the clock move on, so that the next change has a later time. */
const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

/** A notebook synced once, then changed elsewhere and, later, here. */
async function changedHereAndElsewhere(title: string, there: string, here: string) {
  const id = await addNotebook(title, '<p>first</p>');
  await sync();
  const file = driveFileOf(id);
  editElsewhere(file, there, Date.now());
  await tick();
  await editNotebook(id, here);
  return { id, file };
}

const changes = (requests: string[]) => requests.filter((request) => !request.startsWith('GET'));

describe('sync runs against the fake Drive', () => {
  it('a first run uploads every notebook with parents; a second run changes nothing', async () => {
    const ids = [await addNotebook('Trip'), await addNotebook('Work'), await addNotebook('Diary')];
    expect(await sync()).toEqual(stats({ uploaded: 3 }));
    const files = driveNotebooks();
    expect(files.map((file) => file.appProperties.nbId).sort()).toEqual([...ids].sort());
    for (const file of files) expect(file.parents).toEqual([folder().id]);
    expect(driveFileOf(ids[0])).toMatchObject({ name: 'Trip.diary', appProperties: { title: 'Trip' } });
    expect(Object.keys((await recorded()).files).sort()).toEqual([...ids].sort());
    expect((await readDriveRecords(page)).state).toEqual({ lastSync: expect.any(Number), folderId: folder().id });

    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats());
    expect(changes(requestsSince(mark))).toEqual([]);
  });

  it('an edit is one PATCH into the existing file, with the new stamp', async () => {
    const id = await addNotebook('Trip');
    await sync();
    const file = driveFileOf(id);
    const before = Number(file.appProperties.stamp);
    await editNotebook(id, '<p>Rome, day two</p>');
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    // The fake refuses `parents` on a PATCH, as Drive does.
    expect(changes(requestsSince(mark))).toEqual([`PATCH /upload/drive/v3/files/${file.id}`]);
    expect(file.versions).toHaveLength(2);
    expect(file.versions[1].toString()).toContain('Rome, day two');
    expect(Number(file.appProperties.stamp)).toBeGreaterThan(before);
  });

  it.each([
    ['unchanged here', 'no', stats({ downloaded: 1, renamed: 1 }), 'from elsewhere'],
    ['also edited here', 'after', stats({ downloaded: 1, renamed: 1, uploaded: 2 }), 'edited here'],
    ['edited here before it', 'before', stats({ downloaded: 1, renamed: 1, uploaded: 2 }), 'edited here'],
  ])('a newer Drive file, %s, arrives as one numbered copy', async (_name, edit, expected, driveHolds) => {
    const editHere = edit !== 'no';
    const id = await addNotebook('Trip', '<p>first</p>');
    await sync();
    const file = driveFileOf(id);
    if (edit === 'before') {
      await editNotebook(id, '<p>edited here</p>');
      await tick();
    }
    editElsewhere(file, '<p>from elsewhere</p>', Date.now());
    await tick();
    if (edit === 'after') await editNotebook(id, '<p>edited here</p>');
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(expected);
    const local = await localNotebooks();
    expect(local.map((nb) => [nb.title, nb.html])).toEqual([
      ['Trip', editHere ? '<p>edited here</p>' : '<p>first</p>'],
      ['Trip (1)', '<p>from elsewhere</p>'],
    ]);
    // The copy is read before anything replaces the file.
    const sent = requestsSince(mark);
    const download = sent.indexOf(`GET /drive/v3/files/${file.id}`);
    expect(download).toBeGreaterThanOrEqual(0);
    if (editHere) {
      // The copy goes up as a file of its own before its version is replaced.
      const replaced = sent.indexOf(`PATCH /upload/drive/v3/files/${file.id}`);
      expect(replaced).toBeGreaterThan(download);
      expect(changes(sent.slice(download))).toEqual(['POST /upload/drive/v3/files', `PATCH /upload/drive/v3/files/${file.id}`]);
    }
    expect(file.versions.at(-1)!.toString()).toContain(driveHolds);

    // A copy of a version still in the file goes up at the next run.
    const next = fake.server.log.length;
    expect(await sync()).toEqual(editHere ? stats() : stats({ uploaded: 1 }));
    expect(changes(requestsSince(next))).toEqual(editHere ? [] : ['POST /upload/drive/v3/files']);
    expect(await sync()).toEqual(stats());
  });

  it('an edit made while the run uploads another notebook goes up with its newest stamp', async () => {
    const ids = [await addNotebook('Trip'), await addNotebook('Work')];
    const release = holdAnswer({ method: 'POST', path: '/upload/drive/v3/files' });
    await page.evaluate(() => {
      (window as any).__run = (window as any).__folioDrive.syncDrive();
    });
    await waitFor(async () => driveNotebooks().length === 1, 'the first upload');
    const other = ids.find((id) => id !== driveNotebooks()[0].appProperties.nbId)!;
    await tick();
    await editNotebook(other, '<p>written during the run</p>');
    release();
    expect(await page.evaluate(() => (window as any).__run)).toEqual(stats({ uploaded: 2 }));
    const [local] = (await localNotebooks()).filter((nb) => nb.id === other);
    const newest = await page.evaluate(
      (nb, since) => (window as any).__folioStore.computeChangeStamp(nb, since),
      other,
      local.updatedAt,
    );
    expect(Number(driveFileOf(other).appProperties.stamp)).toBe(newest);
    expect(driveFileOf(other).versions.at(-1)!.toString()).toContain('written during the run');
    expect(await sync()).toEqual(stats());
  });

  it.each([
    ['unchanged here', 'synced', false, stats({ downloaded: 1, renamed: 1 })],
    ['also edited here', 'synced', true, stats({ downloaded: 1, renamed: 1, uploaded: 2 })],
    ['seen at a stamp ahead of the notebook', 'brought in ahead', false, stats({ downloaded: 1, renamed: 1 })],
  ])('a Drive file changed elsewhere under an older stamp than seen, %s, arrives as a copy', async (_name, start, editHere, expected) => {
    // Another computer whose clock is behind wrote its change.
    let id: string;
    let file: FakeFile;
    if (start === 'synced') {
      id = await addNotebook('Trip', '<p>first</p>');
      await sync();
      file = driveFileOf(id);
    } else {
      id = 'remote-trip-1';
      file = putDriveNotebook(id, 'Trip', '<p>first</p>', Date.now() + 86_400_000);
      await sync();
    }
    const seen = Number(file.appProperties.stamp);
    editElsewhere(file, '<p>from elsewhere</p>', start === 'synced' ? seen - 60_000 : seen - 1_000);
    await tick();
    if (editHere) await editNotebook(id, '<p>edited here</p>');
    expect(await sync()).toEqual(expected);
    const local = await localNotebooks();
    expect(local.map((nb) => [nb.title, nb.html])).toEqual([
      ['Trip', editHere ? '<p>edited here</p>' : '<p>first</p>'],
      ['Trip (1)', '<p>from elsewhere</p>'],
    ]);
    // The copy went up in the same run when the file was replaced, else now.
    expect(await sync()).toEqual(editHere ? stats() : stats({ uploaded: 1 }));
    expect(await sync()).toEqual(stats());
    expect(await localNotebooks()).toHaveLength(2);
  });

  it('a file without a notebook id is ignored, and a notebook kept in Drive is counted', async () => {
    fake.state.addFile({ name: 'notes.diary', parents: [folder().id] }, diary('x-1234567', 'Notes', '<p>n</p>', 5));
    putDriveNotebook('deleted-here-1', 'Old', '<p>old</p>', 5);
    await setRecords({ files: { 'deleted-here-1': driveFileOf('deleted-here-1').id } });
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats({ keptInDrive: 1 }));
    expect(requestsSince(mark).filter((r) => /\/files\/[^/]+$/.test(r))).toEqual([]);
    expect(await localNotebooks()).toEqual([]);
  });
});

describe('records kept by an earlier version, without the stamps here', () => {
  it.each([
    ['unchanged', 'none', stats()],
    ['edited', 'here', stats({ uploaded: 1 })],
    ['edited, last written by a computer whose clock is ahead', 'ahead', stats({ uploaded: 1 })],
  ])('a notebook %s', async (_name, start, expected) => {
    const id = await addNotebook('Trip');
    await sync();
    const file = driveFileOf(id);
    if (start === 'ahead') {
      const ahead = Date.now() + 7_200_000;
      editElsewhere(file, '<p>from a clock ahead</p>', ahead);
      await setRecords({ seen: { [id]: ahead } });
    }
    await setRecords({ localStamps: {}, localMarks: {}, titles: {} });
    await tick();
    if (start !== 'none') await editNotebook(id, '<p>edited here</p>');
    expect(await sync()).toEqual(expected);
    if (start !== 'none') expect(file.versions.at(-1)!.toString()).toContain('edited here');
    expect(await sync()).toEqual(stats());
  });
});

describe('titles', () => {
  it('a name given to the Drive file elsewhere stays until the title here changes', async () => {
    const id = await addNotebook('Diary');
    await sync();
    const file = driveFileOf(id);
    // Another computer holds the same notebook as "Diary (1)" and named the file so.
    file.name = 'Diary (1).diary';
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats());
    expect(await sync()).toEqual(stats());
    expect(changes(requestsSince(mark))).toEqual([]);
    expect(file.name).toBe('Diary (1).diary');

    // As the start-up title repair does: a new title, the same updatedAt.
    await page.evaluate((nb) => (window as any).__folioStore.db.notebooks.update(nb, { title: 'Dear diary' }), id);
    expect(await sync()).toEqual(stats());
    expect(file.name).toBe('Dear diary.diary');
    expect(file.versions).toHaveLength(1);
  });
});

describe('title clashes', () => {
  /**
   * Starts an interactive run, answers the root's prompt with `button`,
   * and answers the run's outcome.
   */
  async function reviewNow(button: string): Promise<Stats> {
    await page.evaluate(() => {
      (window as any).__review = (window as any).__folioDrive.syncDrive({ interactive: true });
    });
    await waitFor(
      () =>
        page.evaluate((label) => {
          const found = [...document.querySelectorAll<HTMLButtonElement>('.clash-backdrop button')].find(
            (b) => b.textContent === label,
          );
          found?.click();
          return Boolean(found);
        }, button),
      'the name-clash prompt',
    );
    return page.evaluate(() => (window as any).__review);
  }

  it('an automatic run notes the clash with its title; Review now asks, and a skip is kept for that stamp', async () => {
    await addNotebook('trip', '<p>here</p>');
    const stamp = Date.now();
    putDriveNotebook('remote-trip-1', 'Trip', '<p>elsewhere</p>', stamp);
    expect(await sync()).toEqual(stats({ uploaded: 1, needsDecision: 1 }));
    expect((await recorded()).needs).toEqual({ 'remote-trip-1': 'Trip' });
    expect(await hook('__folioDrive', 'driveDecisionCount')).toEqual({ ok: 1 });
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['trip']);

    expect(await reviewNow('Skip it')).toEqual(stats({ skipped: 1 }));
    expect(await recorded()).toMatchObject({ needs: {}, skipped: { 'remote-trip-1': stamp }, alias: {} });
    // Not offered again while its stamp stays.
    expect(await sync({ interactive: true })).toEqual(stats());
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['trip']);
  });

  it('skipping a notebook with the same pages links the two, and the newer Drive file is no change', async () => {
    const id = await addNotebook('trip', '<p>same</p>');
    await tick();
    const stamp = Date.now();
    const file = putDriveNotebook('remote-trip-1', 'Trip', '<p>same</p>', stamp);
    // The first run after connecting asks.
    expect(await reviewNow('Skip it')).toEqual(stats({ skipped: 1 }));
    expect(await recorded()).toMatchObject({ alias: { [id]: 'remote-trip-1' }, skipped: {}, seen: { [id]: stamp } });
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['trip']);
    expect(file.name).toBe('trip.diary');
    expect(driveNotebooks()).toHaveLength(1);

    // From now on the notebook syncs into that file, keeping its id.
    await editNotebook(id, '<p>same, and more</p>');
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(driveNotebooks()).toHaveLength(1);
    expect(file.appProperties.nbId).toBe('remote-trip-1');
    expect(file.versions.at(-1)!.toString()).toContain('same, and more');
  });
});

describe('the deletion pass', () => {
  it('trashes the files of notebooks deleted for good and keeps ids queued meanwhile', async () => {
    const gone = await addNotebook('Gone');
    await sync();
    const file = driveFileOf(gone);
    await hook('__folioStore', 'setDeleteFromDrive', true);
    await hook('__folioStore', 'deleteNotebookForever', gone);
    await hook('__folioStore', 'queueDriveRemoval', 'never-synced-1');
    expect(await pendingRemove()).toEqual([gone, 'never-synced-1']);

    const release = holdAnswer({ method: 'PATCH', path: `/drive/v3/files/${file.id}` });
    await page.evaluate(() => {
      (window as any).__run = (window as any).__folioDrive.syncDrive();
    });
    await waitFor(async () => file.trashed, 'the trash request');
    await hook('__folioStore', 'queueDriveRemoval', 'queued-meanwhile-1');
    release();
    expect(await page.evaluate(() => (window as any).__run)).toEqual(stats());
    expect(await pendingRemove()).toEqual(['queued-meanwhile-1']);
    expect((await recorded()).files).toEqual({});
  });

  it.each([
    ['both answered', [], []],
    ['one refused', [500], ['gone']],
  ] as const)('trashes every file of a queued id, an upload sent twice (%s)', async (_name, refusals, queuedAfter) => {
    const gone = await addNotebook('Gone');
    await sync();
    const first = driveFileOf(gone);
    // The same upload applied twice: the connection dropped after Drive took the first.
    const twin = fake.state.addFile(
      { name: first.name, parents: [folder().id], appProperties: { ...first.appProperties } },
      first.versions[0],
    );
    await hook('__folioStore', 'setDeleteFromDrive', true);
    await hook('__folioStore', 'deleteNotebookForever', gone);
    for (const kind of refusals) fake.faults.add({ kind, method: 'PATCH', path: `/drive/v3/files/${first.id}` });
    expect(await sync()).toEqual(stats());
    expect(await pendingRemove()).toEqual(queuedAfter.map(() => gone));
    expect(twin.trashed).toBe(true);
    expect(await sync()).toEqual(stats());
    expect([first.trashed, twin.trashed]).toEqual([true, true]);
    expect(await pendingRemove()).toEqual([]);
    expect((await recorded()).files).toEqual({});
    expect(await localNotebooks()).toEqual([]);
  });

  it('a notebook deleted for good that synced into another file does not come back', async () => {
    const id = await addNotebook('Trip', '<p>same</p>');
    const file = putDriveNotebook('remote-trip-1', 'Trip', '<p>same</p>', 5);
    await setRecords({ alias: { [id]: 'remote-trip-1' }, files: { [id]: file.id } });
    await hook('__folioStore', 'setDeleteFromDrive', true);
    await hook('__folioStore', 'deleteNotebookForever', id);
    expect(await sync()).toEqual(stats());
    expect(file.trashed).toBe(true);
    expect(await localNotebooks()).toEqual([]);
    expect(await pendingRemove()).toEqual([]);
  });
});

describe('Drive files that cannot be read', () => {
  const LIMIT = 209715200;

  it.each([
    ['is not a backup', { content: Buffer.from('just some notes') }],
    ['is larger than a download takes', { generated: { size: LIMIT + 1, declareLength: true } }],
  ])('a Drive notebook that %s is named and left, and the run goes on to its uploads', async (_name, body) => {
    const id = await addNotebook('Trip');
    const odd = fake.state.addFile(
      {
        name: 'Odd.diary',
        parents: [folder().id],
        appProperties: { nbId: 'remote-odd-1', stamp: '5', title: 'Odd' },
        generated: 'generated' in body ? body.generated : undefined,
      },
      'content' in body ? body.content : undefined,
    );
    expect(await sync()).toEqual(stats({ uploaded: 1, unreadable: ['Odd.diary'] }));
    expect(driveFileOf(id).versions).toHaveLength(1);
    expect(await sync()).toEqual(stats({ unreadable: ['Odd.diary'] }));
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['Trip']);
    expect(odd.trashed).toBe(false);
  });

  it('a Drive file too large to download, its length not declared, is read once until it changes', async () => {
    const limit = 4000;
    await page.evaluate((value) => (window as any).__folioDrive.overrideDriveSettings({ downloadLimit: value }), limit);
    try {
      const odd = fake.state.addFile({
        name: 'Odd.diary',
        parents: [folder().id],
        appProperties: { nbId: 'remote-odd-1', stamp: '5', title: 'Odd' },
        generated: { size: limit + 1, declareLength: false },
      });
      const mark = fake.server.log.length;
      const reads = () => requestsSince(mark).filter((request) => request === `GET /drive/v3/files/${odd.id}`).length;
      expect(await sync()).toEqual(stats({ unreadable: ['Odd.diary'] }));
      expect(reads()).toBe(1);
      // Still named in the summary, and not downloaded again.
      expect(await sync()).toEqual(stats({ unreadable: ['Odd.diary'] }));
      expect(reads()).toBe(1);
      // Changed into a notebook that fits: read again, and brought in.
      odd.generated = undefined;
      odd.versions.push(diary('remote-odd-1', 'Odd', '<p>small now</p>', 6));
      odd.appProperties.stamp = '6';
      expect(await sync()).toEqual(stats({ downloaded: 1 }));
      expect(reads()).toBe(2);
      expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toContainEqual(['Odd', '<p>small now</p>']);
    } finally {
      await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ downloadLimit: 209715200 }));
    }
  });

  it('a Drive file changed elsewhere into something unreadable is not replaced by the edit here', async () => {
    const id = await addNotebook('Trip', '<p>first</p>');
    await sync();
    const file = driveFileOf(id);
    const unreadable = Buffer.from('{"format":"something else"}');
    file.versions.push(unreadable);
    file.appProperties.stamp = String(Date.now());
    await editNotebook(id, '<p>edited here</p>');
    const work = await addNotebook('Work');
    expect(await sync()).toEqual(stats({ uploaded: 1, unreadable: ['Trip.diary'] }));
    expect(file.versions.at(-1)).toBe(unreadable);
    expect(driveFileOf(work).versions).toHaveLength(1);
    expect((await localNotebooks()).map((nb) => nb.html)).toEqual(['<p>edited here</p>', '<p>Work</p>']);
  });

  it('a notebook too large to download again is not uploaded, and says so', async () => {
    const big = await addNotebook('Big', `<p>${'x'.repeat(6000)}</p>`);
    const small = await addNotebook('Small');
    await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ downloadLimit: 4000 }));
    try {
      expect(await sync()).toEqual(stats({ uploaded: 1, tooLarge: ['Big'] }));
      expect(await sync()).toEqual(stats({ tooLarge: ['Big'] }));
    } finally {
      await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ downloadLimit: 209715200 }));
    }
    expect(driveNotebooks().map((file) => file.appProperties.nbId)).toEqual([small]);
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(driveFileOf(big).versions[0].toString()).toContain('x'.repeat(6000));
  });
});

describe('requests whose answer never came', () => {
  it('a folder creation sent again by the engine after a dropped connection makes one folder', async () => {
    const id = await addNotebook('Trip');
    fake.faults.add({ kind: 'drop-after', method: 'POST', path: '/drive/v3/files?' });
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(requestsSince(mark).filter((request) => request === 'POST /drive/v3/files')).toHaveLength(2);
    const folders = [...fake.state.files.values()].filter((file) => file.name === FOLDER_NAME);
    expect(folders).toHaveLength(1);
    expect(driveFileOf(id).parents).toEqual([folders[0].id]);
  });

  it('a new notebook sent again by the engine after a dropped connection makes one Drive file', async () => {
    const id = await addNotebook('Trip');
    fake.faults.add({ kind: 'drop-after', method: 'POST', path: '/upload/drive/v3/files' });
    const mark = fake.server.log.length;
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    // The premise: Drive made the file, and the engine sent the same create again.
    const creates = requestsSince(mark).filter((request) => request.startsWith('POST /upload/'));
    expect(creates).toEqual(Array(2).fill('POST /upload/drive/v3/files'));
    expect(driveNotebooks().map((file) => file.appProperties.nbId)).toEqual([id]);
    expect((await recorded()).files).toEqual({ [id]: driveFileOf(id).id });
    expect(await sync()).toEqual(stats());
    expect(driveNotebooks()).toHaveLength(1);
  });

  it('a new notebook whose create got no answer, then deleted here keeping Drive, does not come back', async () => {
    const id = await addNotebook('Trip');
    fake.faults.add({ kind: 'stall', method: 'POST', path: '/upload/drive/v3/files' });
    await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ transferTimeout: 1500 }));
    try {
      expect((await hook('__folioDrive', 'syncDrive')).failed).toBeDefined();
    } finally {
      await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ transferTimeout: 600_000 }));
    }
    // The premise: Drive made the file.
    expect(driveFileOf(id).versions).toHaveLength(1);
    await hook('__folioStore', 'deleteNotebookForever', id);
    expect(await sync()).toEqual(stats({ keptInDrive: 1 }));
    expect(await localNotebooks()).toEqual([]);
  });

  it.each(['stall', 'truncate'] as const)(
    'an edit that Drive took without an answer (%s) is not brought back as a copy',
    async (kind) => {
      const id = await addNotebook('Trip');
      await sync();
      const file = driveFileOf(id);
      await editNotebook(id, '<p>Rome, day two</p>');
      fake.faults.add({ kind, method: 'PATCH', path: `/upload/drive/v3/files/${file.id}` });
      await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ transferTimeout: 1500 }));
      try {
        expect((await hook('__folioDrive', 'syncDrive')).failed).toBeDefined();
      } finally {
        await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ transferTimeout: 600_000 }));
      }
      expect(file.versions.at(-1)!.toString()).toContain('Rome, day two');
      await tick();
      await editNotebook(id, '<p>Rome, day three</p>');
      expect(await sync()).toEqual(stats({ uploaded: 1 }));
      expect((await localNotebooks()).map((nb) => nb.id)).toEqual([id]);
      expect(file.versions.at(-1)!.toString()).toContain('Rome, day three');
      expect((await recorded()).sent).toEqual({});
    },
  );
});

describe('single flight and turns', () => {
  it('two background calls share one run; an interactive call runs after it', async () => {
    await addNotebook('Trip');
    const mark = fake.server.log.length;
    const outcome = await page.evaluate(async () => {
      const d = (window as any).__folioDrive;
      const first = d.syncDrive();
      const second = d.syncDrive();
      const interactive = d.syncDrive({ interactive: true });
      const [a, b, c] = await Promise.all([first, second, interactive]);
      return { samePromise: first === second, sameStats: a === b, a, c };
    });
    expect(outcome).toEqual({ samePromise: true, sameStats: true, a: stats({ uploaded: 1 }), c: stats() });
    // One folder listing per run.
    const listings = fake.server.log.slice(mark).filter((entry) => entry.method === 'GET' && entry.path.includes('pageSize='));
    expect(listings).toHaveLength(2);
  });

  it('a run waits for the operation holding the turn and reads the records it wrote', async () => {
    await addNotebook('Trip');
    const mark = fake.server.log.length;
    await page.evaluate((folderId) => {
      const d = (window as any).__folioDrive;
      const w = window as any;
      w.__folderId = folderId;
      w.__turn = d.inDriveTurn(
        () =>
          new Promise<void>((resolve) => {
            w.__releaseTurn = async () => {
              const records = await d.readSyncRecords(w.__folderId);
              await d.writeSyncRecords(w.__folderId, { ...records, files: { 'brought-back-1': 'file-1' } });
              resolve();
            };
          }),
      );
      w.__run = d.syncDrive();
    }, folder().id);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(requestsSince(mark)).toEqual([]);
    await page.evaluate(() => (window as any).__releaseTurn());
    expect(await page.evaluate(() => (window as any).__run)).toEqual(stats({ uploaded: 1 }));
    expect((await recorded()).files).toMatchObject({ 'brought-back-1': 'file-1' });
  });
});

describe('failures', () => {
  it('a full Drive on the first upload sets the flag and records no file; a later run clears it', async () => {
    const id = await addNotebook('Trip');
    fake.state.quotaBytes = 10;
    await expect(sync()).rejects.toThrow(FULL_SENTENCE);
    expect(await hook('__folioDrive', 'isDriveStorageFull')).toEqual({ ok: true });
    // Only the upload it was about to send, written ahead.
    expect(await readDriveRecords(page)).toMatchObject({
      state: { folderId: folder().id },
      records: { files: {}, seen: {}, sent: { [id]: expect.any(Number) } },
    });
    expect((await readDriveRecords(page)).state?.lastSync).toBeUndefined();
    fake.state.quotaBytes = Number.POSITIVE_INFINITY;
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(await hook('__folioDrive', 'isDriveStorageFull')).toEqual({ ok: false });
  });

  it.each([
    ['any other failure', 500, 'completes'],
    ['a full Drive', 'quota', FULL_SENTENCE],
  ] as const)('a rename refused with %s', async (_name, kind, outcome) => {
    const id = await addNotebook('Trip');
    await sync();
    const file = driveFileOf(id);
    // As the start-up title repair does: a new title, the same updatedAt.
    await page.evaluate((nb) => (window as any).__folioStore.db.notebooks.update(nb, { title: 'Rome' }), id);
    fake.faults.add({ kind, method: 'PATCH', path: `/drive/v3/files/${file.id}` });
    const result = await hook('__folioDrive', 'syncDrive');
    expect(result.failed ?? 'completes').toBe(outcome);
    expect(file.name).toBe('Trip.diary');
    expect(await sync()).toEqual(stats());
    expect(file.name).toBe('Rome.diary');
    expect(file.versions).toHaveLength(1);
  });

  it.each([
    ['any other failure', 500, 'completes', ['first', 'second']],
    ['a full Drive', 'quota', FULL_SENTENCE, ['second']],
  ] as const)('a trash request refused with %s keeps its id queued', async (_name, kind, outcome, queued) => {
    const first = await addNotebook('First');
    const second = await addNotebook('Second');
    await sync();
    const names = { first, second };
    await hook('__folioStore', 'setDeleteFromDrive', true);
    await hook('__folioStore', 'deleteNotebookForever', first);
    await hook('__folioStore', 'deleteNotebookForever', second);
    fake.faults.add({ kind, method: 'PATCH', path: `/drive/v3/files/${driveFileOf(second).id}` });
    if (kind === 500) fake.faults.add({ kind, method: 'PATCH', path: `/drive/v3/files/${driveFileOf(first).id}` });
    const result = await hook('__folioDrive', 'syncDrive');
    expect(result.failed ?? 'completes').toBe(outcome);
    expect(await pendingRemove()).toEqual(queued.map((key) => names[key]));
    expect(Object.keys((await recorded()).files).sort()).toEqual(queued.map((key) => names[key]).sort());
  });

  it('a run that fails after an extra copy does not make it again', async () => {
    const { file } = await changedHereAndElsewhere('Trip', '<p>from elsewhere</p>', '<p>edited here</p>');
    fake.faults.add({ kind: 'quota', path: '/upload/drive/v3/files', times: 2 });
    await expect(sync()).rejects.toThrow(FULL_SENTENCE);
    await expect(sync()).rejects.toThrow(FULL_SENTENCE);
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['Trip', 'Trip (1)']);
    expect(await sync()).toEqual(stats({ uploaded: 2 }));
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['Trip', 'Trip (1)']);
    expect(file.versions.at(-1)!.toString()).toContain('edited here');
  });

  it.each([
    ['its last request', ['Trip']],
    ['a request with more to come', ['Trip', 'Work']],
  ])('a run in flight at Disconnect, during %s, stops, keeping the record of what it did', async (_name, titles) => {
    for (const title of titles) await addNotebook(title);
    const release = holdAnswer({ method: 'POST', path: '/upload/drive/v3/files' });
    await page.evaluate(() => {
      (window as any).__run = (window as any).__folioDrive.syncDrive().then(
        () => 'completed',
        (error: Error) => error.message,
      );
    });
    await waitFor(async () => driveNotebooks().length === 1, 'the first upload');
    await hook('__folioDrive', 'disconnectDrive');
    const mark = fake.server.log.length;
    release();
    expect(await page.evaluate(() => (window as any).__run)).toBe(NOT_CONNECTED);
    expect(requestsSince(mark)).toEqual([]);
    expect(driveNotebooks()).toHaveLength(1);
    expect(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('fv:drive:')))).toEqual([]);
    // The upload that went through is this computer's own at the next connection.
    const [uploaded] = driveNotebooks();
    const { state, records } = await readDriveRecords(page, folder().id);
    expect(state).toBeUndefined();
    expect(records.files).toEqual({ [uploaded.appProperties.nbId]: uploaded.id });
  });
});

describe('notebooks brought in', () => {
  it.each([
    ['an older stamp', -86_400_000],
    ['a stamp ahead of this clock', 86_400_000],
  ])('keep the file’s stamp (%s) and are not sent back up', async (_name, offset) => {
    const stamp = Date.now() + offset;
    const file = putDriveNotebook('remote-trip-1', 'Trip', '<p>from elsewhere</p>', stamp);
    const before = Date.now();
    expect(await sync()).toEqual(stats({ downloaded: 1 }));
    const [brought] = await localNotebooks();
    expect(brought).toMatchObject({ id: 'remote-trip-1', title: 'Trip', html: '<p>from elsewhere</p>' });
    if (offset < 0) expect(brought.updatedAt).toBe(stamp);
    else expect(brought.updatedAt).toBeGreaterThanOrEqual(before);
    expect(brought.updatedAt).toBeLessThanOrEqual(Date.now());
    expect(file.versions).toHaveLength(1);
    expect(await sync()).toEqual(stats());
    expect(await localNotebooks()).toHaveLength(1);
  });

  it.each([
    ['two notebooks', 2, [[0, 2], [1, 2], [2, 2]]],
    ['none', 0, [[0, 0]]],
  ])('progress counts the notebooks to bring in (%s)', async (_name, count, expected) => {
    for (let i = 0; i < count; i += 1) putDriveNotebook(`remote-${i}-1234`, `Trip ${i}`, `<p>${i}</p>`, 5);
    const progress = await page.evaluate(async () => {
      const calls: number[][] = [];
      await (window as any).__folioDrive.syncDrive({ onProgress: (done: number, total: number) => calls.push([done, total]) });
      return calls;
    });
    expect(progress).toEqual(expected);
  });

  it('a stamp that is no finite number reads as 0 and gives no copies', async () => {
    const id = await addNotebook('Trip');
    await sync();
    const file = driveFileOf(id);
    file.appProperties.stamp = '1e400';
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(await sync()).toEqual(stats());
    expect(await localNotebooks()).toHaveLength(1);
    expect(Number.isFinite(Number(file.appProperties.stamp))).toBe(true);
  });
});

describe('two first connections at once', () => {
  const folders = () =>
    [...fake.state.files.values()].filter((file) => file.name === FOLDER_NAME).sort((a, b) => a.createdTime - b.createdTime);

  /**
   * Another computer's folder, made while this one's first run waits for
   * `request`, holding one notebook of its own.
   */
  async function otherComputerDuring(request: Omit<FaultRule, 'kind' | 'until'>) {
    const before = fake.faults.applied.length;
    const release = holdAnswer(request);
    const run = hook<Stats>('__folioDrive', 'syncDrive');
    await waitFor(async () => fake.faults.applied.length > before, 'the held request');
    const theirs = fake.state.addFolder(FOLDER_NAME);
    const file = fake.state.addFile(
      { name: 'Garden.diary', parents: [theirs.id], appProperties: { nbId: 'garden-elsewhere-1', stamp: '5', title: 'Garden' } },
      diary('garden-elsewhere-1', 'Garden', '<p>roses</p>', 5),
    );
    release();
    expect((await run).ok).toEqual(stats({ uploaded: 1, downloaded: 1 }));
    return { theirs, file };
  }

  it.each([
    ['the other folder is the older: this computer uses it', { method: 'GET', path: '/drive/v3/files?q=name' }],
    ['the other folder is the younger: what it holds moves', { method: 'POST', path: '/drive/v3/files?' }],
  ] as const)('%s', async (_name, request) => {
    const id = await addNotebook('Trip', '<p>Rome</p>');
    const { file } = await otherComputerDuring(request);
    const [kept, ...others] = folders();
    expect([kept.trashed, ...others.map((folder) => folder.trashed)]).toEqual([false, true]);
    expect(driveFileOf(id).parents).toEqual([kept.id]);
    expect(file.parents).toEqual([kept.id]);
    expect((await localNotebooks()).map((nb) => nb.title)).toEqual(['Garden', 'Trip']);
    expect(await sync()).toEqual(stats());
  });
});

describe('a Drive file this computer has no record of', () => {
  it('made elsewhere for a notebook whose file went to the Drive trash: it arrives as a copy and the version here goes up', async () => {
    const id = await addNotebook('Diary', '<p>here</p>');
    await sync();
    driveFileOf(id).trashed = true;
    // Another computer's version, which never held what this one holds.
    const made = putDriveNotebook(id, 'Diary', '<p>from elsewhere</p>', Date.now());
    expect(await sync()).toEqual(stats({ downloaded: 1, renamed: 1, uploaded: 2 }));
    expect(made.versions.at(-1)!.toString()).toContain('<p>here</p>');
    // The copy went up as a file of its own in the same run; nothing changes after.
    expect(await sync()).toEqual(stats());
    const inDrive = driveNotebooks().map((file) => JSON.parse(file.versions.at(-1)!.toString()).pages[0].contentHTML);
    expect(inDrive.sort()).toEqual(['<p>from elsewhere</p>', '<p>here</p>']);
    expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toEqual([
      ['Diary', '<p>here</p>'],
      ['Diary (1)', '<p>from elsewhere</p>'],
    ]);
  });

  it('made elsewhere again from the version synced here, after its file went to the Drive trash: the edit here replaces it, with no copy', async () => {
    const id = await addNotebook('Diary', '<p>here</p>');
    await sync();
    const stamp = driveFileOf(id).appProperties.stamp;
    driveFileOf(id).trashed = true;
    // Another computer brought that version in, and made a file for it again.
    const made = putDriveNotebook(id, 'Diary', '<p>here</p>', stamp);
    await tick();
    await editNotebook(id, '<p>here</p><p>and more</p>');
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
    expect(made.versions.at(-1)!.toString()).toContain('and more');
    expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toEqual([['Diary', '<p>here</p><p>and more</p>']]);
    expect(await sync()).toEqual(stats());
  });

  it('changed elsewhere, after Disconnect and Connect, arrives as a copy before the newer notebook replaces it', async () => {
    const { file } = await changedHereAndElsewhere('Journal', '<p>written on the other computer</p>', '<p>written here</p>');
    await hook('__folioDrive', 'disconnectDrive');
    const tokens = fake.state.issueTokens();
    await page.evaluate((token) => (window as any).__folioDrive.storeDriveTokens(token), {
      ...tokens,
      expires: Date.now() + 3_500_000,
    });
    expect(await sync()).toEqual(stats({ downloaded: 1, renamed: 1, uploaded: 2 }));
    expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toEqual([
      ['Journal', '<p>written here</p>'],
      ['Journal (1)', '<p>written on the other computer</p>'],
    ]);
    expect(file.versions.at(-1)!.toString()).toContain('written here');
  });

  it.each([
    ['differs, under an older stamp', '<p>from another account</p>', -60_000, 1],
    ['differs, under a newer stamp', '<p>from another account</p>', 60_000, 1],
    ['is the same, under a newer stamp', '<p>same</p>', 60_000, 0],
  ])('whose content %s: a copy only of what differs', async (_name, html, offset, copies) => {
    const id = await addNotebook('Journal', '<p>same</p>');
    const local = (await localNotebooks())[0];
    // Another account's folder (or records lost) holding this notebook's id.
    const file = putDriveNotebook(id, 'Journal', html, local.updatedAt + offset);
    const mark = fake.server.log.length;
    const outcome = await sync();
    expect(outcome.downloaded).toBe(copies);
    const titles = (await localNotebooks()).map((nb) => [nb.title, nb.html]);
    expect(titles).toEqual([['Journal', '<p>same</p>'], ...(copies ? [['Journal (1)', html]] : [])]);
    // Read before anything replaced it.
    const sent = requestsSince(mark);
    const download = sent.indexOf(`GET /drive/v3/files/${file.id}`);
    expect(download).toBeGreaterThanOrEqual(0);
    const replaced = sent.indexOf(`PATCH /upload/drive/v3/files/${file.id}`);
    if (replaced >= 0) expect(replaced).toBeGreaterThan(download);
    // Neither clock tells which is newer: the copy keeps the other version
    // here, and the notebook here goes up in the same run.
    if (copies) expect(file.versions.at(-1)!.toString()).toContain('<p>same</p>');
    await sync();
    const again = await sync();
    expect([again.downloaded, again.uploaded]).toEqual([0, 0]);
  });
});

/**
 * Resolves the moment the fake receives `request` ("METHOD path"), so that
 * a kill lands right after what the app did before sending it.
 */
async function whenRequested(request: string, mark: number) {
  const deadline = Date.now() + 30_000;
  while (!requestsSince(mark).includes(request)) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${request}`);
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
}

/** Kills the host as a crash would (or, `closed`, closes it as the user
 *  does), starts it again on the same profile and waits for its first timed
 *  run, which is the next run after the restart; answers the requests that
 *  run made. */
async function crashAndWaitForNextRun(closed = false): Promise<string[]> {
  if (closed) {
    await host.close();
  } else {
    host.process.kill('SIGKILL');
    await host.exited;
  }
  const mark = fake.server.log.length;
  host = await launchHost({ home, display, env: { ...keyring.env, FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin } });
  page = host.page!;
  await waitFor(() => page.evaluate(() => '__folioDrive' in window && '__folioStore' in window), 'the test hooks');
  // The connection flag, set moments before, may not have reached the disk:
  // the tokens did (the keychain), and storing them again sets it.
  await page.evaluate(async () => {
    const drive = (window as any).__folioDrive;
    if (!drive.isDriveConnected()) await drive.storeDriveTokens(await drive.readDriveTokens());
  });
  await waitFor(
    async () => fake.server.log.slice(mark).some((entry) => entry.path.includes('pageSize=')),
    'the timed run after the restart',
    60_000,
  );
  await page.evaluate(() => (window as any).__folioDrive.waitForDriveSync());
  return requestsSince(mark);
}


describe('a crash (kill -9) in the middle of a run', () => {
  it('right after an extra copy makes no second copy', async () => {
    const { file } = await changedHereAndElsewhere('Trip', '<p>from elsewhere</p>', '<p>edited here</p>');
    const upload = `PATCH /upload/drive/v3/files/${file.id}`;
    fake.faults.add({ kind: 'hang', method: 'PATCH', path: `/upload/drive/v3/files/${file.id}` });
    const mark = fake.server.log.length;
    // The page goes with the crash, and this call with it.
    hook('__folioDrive', 'syncDrive').catch(() => undefined);
    await whenRequested(upload, mark);
    await crashAndWaitForNextRun();
    expect(await sync()).toEqual(stats());
    expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toEqual([
      ['Trip', '<p>edited here</p>'],
      ['Trip (1)', '<p>from elsewhere</p>'],
    ]);
    expect(file.versions.at(-1)!.toString()).toContain('edited here');
    expect(driveNotebooks()).toHaveLength(2);
  });

  it('right after a bring-in under a new id, brings it in once', async () => {
    // An id this app cannot keep: the notebook gets a new one.
    const file = putDriveNotebook('x', 'Letters', '<p>from elsewhere</p>', Date.now() - 60_000);
    holdAnswer({ method: 'GET', path: '/drive/v3/files/generateIds' });
    const mark = fake.server.log.length;
    // The page goes with the crash, and this call with it.
    hook('__folioDrive', 'syncDrive').catch(() => undefined);
    await whenRequested('GET /drive/v3/files/generateIds', mark);
    await crashAndWaitForNextRun();
    // Its file counts as the one of a notebook no longer here under that id.
    expect(await sync()).toEqual(stats({ keptInDrive: 1 }));
    expect((await localNotebooks()).map((nb) => [nb.title, nb.html])).toEqual([['Letters', '<p>from elsewhere</p>']]);
    expect(driveNotebooks().map((f) => f.id)).toEqual([file.id, expect.any(String)]);
  });
});

describe('a run with nothing to change', () => {
  /** Notebooks synced, one of them edited and synced again, another given
   *  a second page. */
  async function syncedLibrary() {
    const ids = [await addNotebook('Trip'), await addNotebook('Work'), await addNotebook('Diary')];
    await page.evaluate((id) => (window as any).__folioStore.insertPage(id), ids[2]);
    await sync();
    await tick();
    await editNotebook(ids[0], '<p>edited here</p>');
    expect(await sync()).toEqual(stats({ uploaded: 1 }));
  }

  const uploads = (requests: string[]) => requests.filter((request) => request.includes('/upload/'));

  it.each([
    ['closed', true],
    ['killed', false],
  ])('after the app is %s and started again, uploads nothing', async (_name, closed) => {
    await syncedLibrary();
    expect(uploads(await crashAndWaitForNextRun(closed))).toEqual([]);
    expect(await sync()).toEqual(stats());
  });

  it('after records an earlier version kept in local storage are taken over, uploads nothing', async () => {
    await syncedLibrary();
    const { state, records } = await readDriveRecords(page);
    // As the earliest version left them: no stamps here, no titles.
    await page.evaluate(
      async (legacy) => {
        const db = (window as any).__folioStore.db;
        await db.bookkeeping.clear();
        for (const [key, value] of Object.entries(legacy)) localStorage.setItem(key, JSON.stringify(value));
      },
      {
        'fv:drive:state': state,
        'fv:drive:files': records.files,
        'fv:drive:seen': records.seen,
        'fv:drive:alias': records.alias,
        'fv:drive:skipped': records.skipped,
        'fv:drive:needsDecision': records.needs,
      },
    );
    expect(uploads(await crashAndWaitForNextRun(true))).toEqual([]);
    expect(await sync()).toEqual(stats());
    expect(Object.keys((await recorded()).files).sort()).toEqual(Object.keys(records.files).sort());
  });
});

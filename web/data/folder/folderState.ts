// What the mirror keeps. Its records (the folder, its bookmark and the
// manifest) live in the notebook database, so that each can commit in the
// same transaction as the change it records; the folder path is also held in
// memory for the callers that ask for it at once. The problem text and the
// folder opened through a bookmark last only for this run.

import { db } from '../db';
import { FOLDER_PROBLEM_EVENT, FOLDER_RECORDS, FOLDER_RECORDS_FORMAT } from './constants';
import {
  emptyManifest,
  parseBookmark,
  parseEntry,
  parseSeen,
  type FolderBookmark,
  type FolderManifest,
  type FolderManifestEntry,
} from './folderRecordValues';
import { forgetLegacyFolderKeys, legacyFolderRecords } from './legacyFolderKeys';

export type { FolderBookmark, FolderManifest, FolderManifestEntry } from './folderRecordValues';

/** A pass whose folder was chosen anew or stopped meanwhile: it records nothing more. */
export class FolderChangedError extends Error {
  constructor() {
    super('The notebooks folder changed during the pass.');
    this.name = 'FolderChangedError';
  }
}

let problemText = '';
let openedPath: string | null = null;
let bookkeepingStarts = 0;
let folderPath = '';
let loaded = false;
let loading: Promise<void> | null = null;
/** Settles once every record change asked for so far has. */
let changes: Promise<unknown> = Promise.resolve();

function track<T>(work: Promise<T>): Promise<T> {
  changes = Promise.all([changes, work.catch(() => undefined)]);
  return work;
}

/** Reads the records into memory, first taking over the local-storage keys of
 *  an earlier version when the database holds no folder records yet. Called
 *  at start; calling it again reads afresh, as a restart would. */
export function loadFolderRecords(): Promise<void> {
  loaded = false;
  loading = (async () => {
    let path: unknown = '';
    try {
      let tookOver = false;
      path = await db.transaction('rw', db.bookkeeping, async () => {
        if ((await db.bookkeeping.get(FOLDER_RECORDS.format)) === undefined) {
          await db.bookkeeping.bulkPut([
            ...legacyFolderRecords(),
            { key: FOLDER_RECORDS.format, value: FOLDER_RECORDS_FORMAT },
          ]);
          tookOver = true;
        }
        return (await db.bookkeeping.get(FOLDER_RECORDS.path))?.value;
      });
      if (tookOver) forgetLegacyFolderKeys();
    } catch {
      // A store that cannot be read gives the defaults: no folder.
    }
    folderPath = typeof path === 'string' ? path : '';
    loaded = true;
  })();
  return loading;
}

function recordsLoaded(): Promise<void> {
  return loading ?? loadFolderRecords();
}

/** Settles when the records are loaded and every change asked for so far is stored. */
export async function folderRecordsSettled(): Promise<void> {
  await recordsLoaded();
  await changes;
}

/** The folder path, or "" when none is set (or the records are not loaded yet). */
export function notebooksFolderPath(): string {
  return folderPath;
}

/** Records the chosen folder, or none with "". Another folder, or none, starts
 *  the bookkeeping afresh: a pass still running for the old one records
 *  nothing more (see `bookkeepingStart`). */
export function recordFolderChoice(path: string): Promise<void> {
  const apply = async () => {
    const same = path !== '' && path === folderPath;
    folderPath = path;
    if (!same) bookkeepingStarts += 1;
    if (!path) openedPath = null;
    await db.transaction('rw', db.bookkeeping, async () => {
      if (path) {
        await db.bookkeeping.put({ key: FOLDER_RECORDS.path, value: path });
      } else {
        await db.bookkeeping.bulkDelete([FOLDER_RECORDS.path, FOLDER_RECORDS.bookmark]);
      }
      if (!same) {
        await db.bookkeeping.where('key').startsWith(FOLDER_RECORDS.filePrefix).delete();
        await db.bookkeeping.delete(FOLDER_RECORDS.seen);
      }
    });
  };
  // Decided at once when the records are in memory, so that a pass that is
  // running sees the change before its next record.
  return track(loaded ? apply() : recordsLoaded().then(apply));
}

/** Records the folder a bookmark moved to; the bookkeeping stays. */
export function recordMovedFolder(path: string): Promise<void> {
  folderPath = path;
  return track(db.bookkeeping.put({ key: FOLDER_RECORDS.path, value: path }).then(() => undefined));
}

/** Changes whenever the bookkeeping starts afresh: a pass records only while
 *  this is what it was when the pass read the manifest. */
export function bookkeepingStart(): number {
  return bookkeepingStarts;
}

function checkStart(start: number): void {
  if (start !== bookkeepingStarts) throw new FolderChangedError();
}

/** The stored manifest. */
export async function readManifest(): Promise<FolderManifest> {
  await folderRecordsSettled();
  return db.transaction('r', db.bookkeeping, async () => {
    const manifest = emptyManifest();
    await db.bookkeeping
      .where('key')
      .startsWith(FOLDER_RECORDS.filePrefix)
      .each(({ key, value }) => {
        const entry = parseEntry(value);
        if (entry) manifest.files[key.slice(FOLDER_RECORDS.filePrefix.length)] = entry;
      });
    manifest.seen = parseSeen((await db.bookkeeping.get(FOLDER_RECORDS.seen))?.value);
    return manifest;
  });
}

/** Stores a notebook's entry, joining the caller's transaction when it
 *  includes the bookkeeping table. Throws `FolderChangedError` when the
 *  bookkeeping started afresh since `start`. */
export async function storeEntry(notebookId: string, entry: FolderManifestEntry, start: number): Promise<void> {
  await db.transaction('rw', db.bookkeeping, async () => {
    checkStart(start);
    await db.bookkeeping.put({ key: FOLDER_RECORDS.filePrefix + notebookId, value: entry });
  });
}

/** Stores the `seen` half of the manifest; see `storeEntry`. */
export async function storeSeen(seen: Record<string, number>, start: number): Promise<void> {
  await db.transaction('rw', db.bookkeeping, async () => {
    checkStart(start);
    await db.bookkeeping.put({ key: FOLDER_RECORDS.seen, value: seen });
  });
}

export async function readBookmark(): Promise<FolderBookmark | null> {
  await folderRecordsSettled();
  return parseBookmark((await db.bookkeeping.get(FOLDER_RECORDS.bookmark))?.value);
}

/** Stores the bookmark, or removes it with null. */
export function storeBookmark(bookmark: FolderBookmark | null): Promise<void> {
  return track(
    recordsLoaded().then(() =>
      bookmark
        ? db.bookkeeping.put({ key: FOLDER_RECORDS.bookmark, value: bookmark }).then(() => undefined)
        : db.bookkeeping.delete(FOLDER_RECORDS.bookmark),
    ),
  );
}

export function openedFolder(): string | null {
  return openedPath;
}

export function setOpenedFolder(path: string | null): void {
  openedPath = path;
}

/** The current problem text ("" when none). */
export function folderProblem(): string {
  return problemText;
}

/** Stores a new problem text and tells the window; the same text again fires nothing. */
export function setFolderProblem(text: string): void {
  if (text === problemText) return;
  problemText = text;
  window.dispatchEvent(new Event(FOLDER_PROBLEM_EVENT));
}

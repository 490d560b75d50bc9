// Where Drive sync keeps what it did and saw: the bookkeeping table, beside
// the notebooks, so that a notebook brought in and the record of it commit
// together. Earlier versions kept these in local storage, which the engine
// writes to disk lazily; they are taken over once.
import { DRIVE_BOOKKEEPING, LEGACY_DRIVE_KEYS, STORAGE_KEYS } from './constants';
import { db } from './db';
import { forgetBookkeeping, readBookkeeping, writeBookkeeping } from './bookkeeping';

/** The local-storage keys whose values moved, as record fields. */
const LEGACY_RECORDS: Record<string, string> = {
  files: LEGACY_DRIVE_KEYS.files,
  seen: LEGACY_DRIVE_KEYS.seen,
  alias: LEGACY_DRIVE_KEYS.alias,
  skipped: LEGACY_DRIVE_KEYS.skipped,
  needs: LEGACY_DRIVE_KEYS.needsDecision,
  sent: LEGACY_DRIVE_KEYS.sent,
  localStamps: LEGACY_DRIVE_KEYS.localStamps,
  titles: LEGACY_DRIVE_KEYS.titles,
};
const LEGACY_KEYS = [LEGACY_DRIVE_KEYS.state, ...Object.values(LEGACY_RECORDS), STORAGE_KEYS.pendingRemove];

function readLegacy(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text ? JSON.parse(text) : undefined;
  } catch {
    return undefined;
  }
}

function forgetLegacy(): void {
  for (const key of LEGACY_KEYS) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Unavailable storage holds nothing to forget.
    }
  }
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The bookkeeping key of one Drive folder's records. */
export function driveRecordsKey(folderId: string): string {
  return DRIVE_BOOKKEEPING.records + folderId;
}

async function takeOver(): Promise<void> {
  const records: Record<string, unknown> = {};
  for (const [field, key] of Object.entries(LEGACY_RECORDS)) {
    const value = readLegacy(key);
    if (value !== undefined) records[field] = value;
  }
  const state = readLegacy(LEGACY_DRIVE_KEYS.state);
  const pending = readLegacy(STORAGE_KEYS.pendingRemove);
  if (!Object.keys(records).length && state === undefined && pending === undefined) return;
  await db.transaction('rw', db.bookkeeping, async () => {
    // Records already here are newer than anything local storage still holds.
    if (await db.bookkeeping.where('key').startsWith(DRIVE_BOOKKEEPING.prefix).count()) return;
    const folderId = isObject(state) && typeof state.folderId === 'string' ? state.folderId : '';
    if (Object.keys(records).length) await writeBookkeeping(driveRecordsKey(folderId), records);
    if (isObject(state)) await writeBookkeeping(DRIVE_BOOKKEEPING.state, state);
    if (Array.isArray(pending)) await writeBookkeeping(DRIVE_BOOKKEEPING.pendingRemove, pending);
  });
  forgetLegacy();
}

let ready: Promise<void> | null = null;

/** Resolves once records an earlier version left in local storage are in
 *  the table; every read of Drive bookkeeping waits for it. A failure is
 *  tried again at the next read. */
export function driveBookkeepingReady(): Promise<void> {
  ready ??= takeOver().catch(() => {
    ready = null;
  });
  return ready;
}

export async function readDriveBookkeeping(key: string): Promise<unknown> {
  await driveBookkeepingReady();
  return readBookkeeping(key);
}

/** Joins the transaction it is called in, when that includes the table. */
export function writeDriveBookkeeping(key: string, value: unknown): Promise<void> {
  return writeBookkeeping(key, value);
}

export function forgetDriveBookkeeping(key: string): Promise<void> {
  return forgetBookkeeping(key);
}

async function storedQueue(): Promise<string[]> {
  const stored = await readBookkeeping(DRIVE_BOOKKEEPING.pendingRemove);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === 'string') : [];
}

function storeQueue(ids: string[]): Promise<void> {
  return writeBookkeeping(DRIVE_BOOKKEEPING.pendingRemove, [...new Set(ids)]);
}

/** Notebook ids whose Drive copies the next sync moves to the Drive trash. */
export async function pendingDriveRemovals(): Promise<string[]> {
  await driveBookkeepingReady();
  return storedQueue();
}

export async function savePendingDriveRemovals(ids: string[]): Promise<void> {
  await driveBookkeepingReady();
  await storeQueue(ids);
}

/** Changes the stored queue in one transaction, so that ids queued by a
 *  deletion meanwhile are kept. */
export async function updatePendingDriveRemovals(change: (ids: string[]) => string[]): Promise<void> {
  await driveBookkeepingReady();
  await db.transaction('rw', db.bookkeeping, async () => storeQueue(change(await storedQueue())));
}

/** Adds `id` to the queue inside the caller's transaction, which must
 *  include the table (the deletion it stands for commits with it); call
 *  `driveBookkeepingReady` before that transaction starts. */
export async function queueInTransaction(id: string): Promise<void> {
  await storeQueue([...(await storedQueue()), id]);
}

/** Disconnecting forgets the last run and which folder it used; what each
 *  folder's records say was seen there stays for the next connection. */
export async function forgetDriveState(): Promise<void> {
  await driveBookkeepingReady();
  await forgetBookkeeping(DRIVE_BOOKKEEPING.state);
}

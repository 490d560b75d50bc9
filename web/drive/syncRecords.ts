// The sync records of each Drive folder, kept in the bookkeeping table and
// read and written as one set, the turns that keep the operations reading
// and writing them one at a time, and the connection guard that stops an
// operation's requests once the user disconnected.
import { DRIVE_BOOKKEEPING } from '../data/constants';
import { db } from '../data/db';
import {
  driveBookkeepingReady,
  driveRecordsKey,
  forgetDriveBookkeeping,
  readDriveBookkeeping,
  writeDriveBookkeeping,
} from '../data/driveBookkeeping';
import { DRIVE_FILE_SUFFIX, DRIVE_MESSAGES, TITLE_PROPERTY_MAX_UNITS } from './constants';
import { driveGeneration } from './driveAuth';
import type { DriveFile } from './driveFiles';

export interface SyncRecords {
  /** Notebook id (or remote id) → Drive file id. */
  files: Record<string, string>;
  /** Notebook id (or remote id) → the Drive stamp last written, brought in or seen. */
  seen: Record<string, number>;
  /** Local notebook id → remote id whose Drive file it syncs into. */
  alias: Record<string, string>;
  /** Remote id → the Drive stamp the user chose to skip. */
  skipped: Record<string, number>;
  /** Remote id → title, clashes left by an automatic run. */
  needs: Record<string, string>;
  /**
   * Notebook id → the stamp of an upload about to be sent, or sent without
   * an answer: the Drive file holding that stamp later holds this
   * computer's own upload.
   */
  sent: Record<string, number>;
  /**
   * Notebook id → its change stamp here, on this computer's clock, when it
   * was last uploaded, brought in or found in step with its Drive file.
   */
  localStamps: Record<string, number>;
  /** Notebook id → its change mark here at the same moments: an edit made
   *  after this computer's clock was set back leaves the stamp as it was. */
  localMarks: Record<string, string>;
  /** Notebook id → its title when it was last synced. */
  titles: Record<string, string>;
  /** Notebook id → the Drive stamp of the version its last upload from here
   *  replaced, while that upload is the last this computer saw of the file. */
  uploadedOver: Record<string, number>;
  /** Notebook id → the content fingerprint of the version last uploaded
   *  from here or brought in: a file another computer made again from that
   *  version holds nothing new here. */
  fingerprints: Record<string, string>;
  /** Drive file id → its Drive version and the download limit ("version/limit")
   *  when its download was refused as too large: until either changes, runs
   *  skip it without downloading. */
  oversize: Record<string, string>;
}

export type SyncRecordName = keyof SyncRecords;

export interface DriveSyncState {
  lastSync?: number;
  folderId?: string;
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

const RECORD_TYPES: { [name in SyncRecordName]: (value: unknown) => boolean } = {
  files: isText,
  seen: isNumber,
  alias: isText,
  skipped: isNumber,
  needs: isText,
  sent: isNumber,
  localStamps: isNumber,
  localMarks: isText,
  titles: isText,
  uploadedOver: isNumber,
  fingerprints: isText,
  oversize: isText,
};

function readRecord(raw: unknown, keep: (value: unknown) => boolean): Record<string, never> {
  const out: Record<string, unknown> = {};
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  for (const [key, value] of Object.entries(raw)) if (keep(value)) out[key] = value;
  return out as Record<string, never>;
}

/**
 * The records of the Drive folder `folderId`; entries of the wrong type
 * read as absent. Records taken over before any run named their folder
 * belong to the first folder that reads them.
 */
export async function readSyncRecords(folderId: string): Promise<SyncRecords> {
  const stored =
    (await readDriveBookkeeping(driveRecordsKey(folderId))) ?? (await readDriveBookkeeping(driveRecordsKey('')));
  const raw = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  const records = {} as Record<SyncRecordName, Record<string, never>>;
  for (const [name, keep] of Object.entries(RECORD_TYPES)) records[name as SyncRecordName] = readRecord(raw[name], keep);
  return records as SyncRecords;
}

/**
 * Stores the folder's records. Called inside a transaction that includes
 * the bookkeeping table (a restore's), it commits with that transaction.
 */
export async function writeSyncRecords(folderId: string, records: SyncRecords): Promise<void> {
  await db.transaction('rw', db.bookkeeping, async () => {
    await writeDriveBookkeeping(driveRecordsKey(folderId), records);
    if (folderId) await forgetDriveBookkeeping(driveRecordsKey(''));
  });
}

export async function readDriveState(): Promise<DriveSyncState> {
  const state = await readDriveBookkeeping(DRIVE_BOOKKEEPING.state);
  return state && typeof state === 'object' && !Array.isArray(state) ? (state as DriveSyncState) : {};
}

export async function writeDriveState(state: DriveSyncState): Promise<void> {
  await driveBookkeepingReady();
  await writeDriveBookkeeping(DRIVE_BOOKKEEPING.state, state);
}

/**
 * A check taken when an operation starts: it throws "Not connected to Google
 * Drive." once a disconnect happened since, so that nothing in flight sends
 * another request.
 */
export type ConnectionGuard = () => void;

export function connectionGuard(): ConnectionGuard {
  const started = driveGeneration();
  return () => {
    if (driveGeneration() !== started) throw new Error(DRIVE_MESSAGES.notConnected);
  };
}

let tail: Promise<unknown> = Promise.resolve();

/**
 * Runs `task` after every task queued before it has settled. Sync runs,
 * bringing back and Drive removals take turns here, and each reads the
 * records after its turn starts and writes them before it ends, so none
 * writes back records read before another's changes.
 */
export function inDriveTurn<T>(task: () => Promise<T>): Promise<T> {
  const run = tail.then(task, task);
  tail = run.then(
    () => undefined,
    () => undefined,
  );
  return run;
}

/**
 * The `stamp` application property as a number; missing, unreadable or not
 * finite ("1e400") reads as 0.
 */
export function driveFileStamp(file: DriveFile | undefined): number {
  const stamp = Number(file?.appProperties?.stamp ?? '');
  return file?.appProperties?.stamp && Number.isFinite(stamp) ? stamp : 0;
}

/** The `base` application property (the stamp of the version the upload
 *  replaced) as a number; undefined when missing or unreadable, as in files
 *  that earlier versions or other programs wrote. */
export function driveFileBase(file: DriveFile | undefined): number | undefined {
  const text = file?.appProperties?.base;
  const base = Number(text ?? '');
  return text && Number.isFinite(base) ? base : undefined;
}

/** The `nbId` application property, the empty text when there is none. */
export function driveFileNotebookId(file: DriveFile): string {
  const id = file.appProperties?.nbId;
  return typeof id === 'string' ? id : '';
}

const SUFFIX = new RegExp(`${DRIVE_FILE_SUFFIX.replace('.', '\\.')}$`, 'i');

/**
 * The file's `title` property, else its name without a final ".diary",
 * cut to the length a title property may have.
 */
export function driveFileTitle(file: DriveFile): string {
  const title = file.appProperties?.title || file.name.replace(SUFFIX, '');
  return title.slice(0, TITLE_PROPERTY_MAX_UNITS);
}

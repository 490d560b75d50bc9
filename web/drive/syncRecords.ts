// The sync records in local storage, read and written as one set, the turns
// that keep the operations reading and writing them one at a time, and the
// connection guard that stops an operation once the user disconnected.
import { DRIVE_FILE_SUFFIX, DRIVE_KEYS, DRIVE_MESSAGES, TITLE_PROPERTY_MAX_UNITS } from './constants';
import { driveGeneration } from './driveAuth';
import type { DriveFile } from './driveFiles';
import { readDriveValue, writeDriveValue } from './driveStorage';

export interface SyncRecords {
  /// Notebook id (or remote id) → Drive file id.
  files: Record<string, string>;
  /// Notebook id (or remote id) → the Drive stamp last written, brought in or seen.
  seen: Record<string, number>;
  /// Local notebook id → remote id whose Drive file it syncs into.
  alias: Record<string, string>;
  /// Remote id → the Drive stamp the user chose to skip.
  skipped: Record<string, number>;
  /// Remote id → title, clashes left by an automatic run.
  needs: Record<string, string>;
  /// Notebook id → the stamp of a replacement sent whose answer never came:
  /// the Drive file holding that stamp later holds this computer's own upload.
  sent: Record<string, number>;
  /// Notebook id → its change stamp here, on this computer's clock, when it
  /// was last uploaded, brought in or found in step with its Drive file.
  localStamps: Record<string, number>;
  /// Notebook id → its title when it was last synced.
  titles: Record<string, string>;
}

export type SyncRecordName = keyof SyncRecords;

const STORAGE_KEY: Record<SyncRecordName, string> = {
  files: DRIVE_KEYS.files,
  seen: DRIVE_KEYS.seen,
  alias: DRIVE_KEYS.alias,
  skipped: DRIVE_KEYS.skipped,
  needs: DRIVE_KEYS.needsDecision,
  sent: DRIVE_KEYS.sent,
  localStamps: DRIVE_KEYS.localStamps,
  titles: DRIVE_KEYS.titles,
};

function readRecord<T>(name: SyncRecordName, keep: (value: unknown) => value is T): Record<string, T> {
  const raw = readDriveValue<unknown>(STORAGE_KEY[name], {});
  const out: Record<string, T> = {};
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return out;
  for (const [key, value] of Object.entries(raw)) if (keep(value)) out[key] = value;
  return out;
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/// The stored records; entries of the wrong type read as absent.
export function readSyncRecords(): SyncRecords {
  return {
    files: readRecord('files', isText),
    seen: readRecord('seen', isNumber),
    alias: readRecord('alias', isText),
    skipped: readRecord('skipped', isNumber),
    needs: readRecord('needs', isText),
    sent: readRecord('sent', isNumber),
    localStamps: readRecord('localStamps', isNumber),
    titles: readRecord('titles', isText),
  };
}

/// A check taken when an operation starts: it throws "Not connected to Google
/// Drive." once a disconnect happened since, so that nothing in flight writes
/// back the records the disconnect forgot, or sends another request.
export type ConnectionGuard = () => void;

export function connectionGuard(): ConnectionGuard {
  const started = driveGeneration();
  return () => {
    if (driveGeneration() !== started) throw new Error(DRIVE_MESSAGES.notConnected);
  };
}

/// Writes the named records, in the order given, when the guard still holds.
export function writeSyncRecords(records: SyncRecords, names: readonly SyncRecordName[], guard: ConnectionGuard): void {
  guard();
  for (const name of names) writeDriveValue(STORAGE_KEY[name], records[name]);
}

let tail: Promise<unknown> = Promise.resolve();

/// Runs `task` after every task queued before it has settled. Sync runs,
/// bringing back and Drive removals take turns here, and each reads the
/// records after its turn starts and writes them before it ends, so none
/// writes back records read before another's changes.
export function inDriveTurn<T>(task: () => Promise<T>): Promise<T> {
  const run = tail.then(task, task);
  tail = run.then(
    () => undefined,
    () => undefined,
  );
  return run;
}

/// The `stamp` application property as a number; missing, unreadable or not
/// finite ("1e400") reads as 0.
export function driveFileStamp(file: DriveFile | undefined): number {
  const stamp = Number(file?.appProperties?.stamp ?? '');
  return file?.appProperties?.stamp && Number.isFinite(stamp) ? stamp : 0;
}

/// The `nbId` application property, the empty text when there is none.
export function driveFileNotebookId(file: DriveFile): string {
  const id = file.appProperties?.nbId;
  return typeof id === 'string' ? id : '';
}

const SUFFIX = new RegExp(`${DRIVE_FILE_SUFFIX.replace('.', '\\.')}$`, 'i');

/// The file's `title` property, else its name without a final ".diary",
/// cut to the length a title property may have.
export function driveFileTitle(file: DriveFile): string {
  const title = file.appProperties?.title || file.name.replace(SUFFIX, '');
  return title.slice(0, TITLE_PROPERTY_MAX_UNITS);
}

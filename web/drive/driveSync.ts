// Two-way sync of the notebooks with the application's Drive folder.
import { db } from '../data/db';
import { buildBackup } from '../data/backup';
import { createClashMemo, askNameClash } from '../data/nameClash';
import { computeChangeStamp, pendingDriveRemovals, savePendingDriveRemovals } from '../data/notebooks';
import { restoreBackup } from '../data/restore';
import type { ClashChoice, ClashInfo, RestoreOptions } from '../data/types';
import { DRIVE_KEYS, STAMP_PAGE_BATCH, TITLE_PROPERTY_MAX_UNITS } from './constants';
import { DriveStorageFullError, setDriveStorageFull } from './driveApi';
import {
  driveFileName,
  downloadDriveFile,
  ensureDriveFolder,
  listDriveFolder,
  renameDriveFile,
  reserveDriveFileIds,
  trashDriveFile,
  uploadDriveFile,
  type DriveFile,
  type DriveFileProperties,
} from './driveFiles';
import { readDriveValue, writeDriveValue } from './driveStorage';
import {
  connectionGuard,
  driveFileNotebookId,
  driveFileStamp,
  driveFileTitle,
  inDriveTurn,
  readSyncRecords,
  writeSyncRecords,
  type ConnectionGuard,
  type SyncRecordName,
  type SyncRecords,
} from './syncRecords';

export interface DriveSyncStats {
  uploaded: number;
  downloaded: number;
  renamed: number;
  skipped: number;
  needsDecision: number;
  keptInDrive: number;
}

export interface DriveSyncOptions {
  interactive?: boolean;
  onProgress?: (done: number, total: number) => void;
}

export interface DriveSyncState {
  lastSync?: number;
  folderId?: string;
}

const RECORD_ORDER: readonly SyncRecordName[] = ['files', 'seen', 'alias', 'skipped', 'needs', 'sent'];

const has = (record: object, key: string) => Object.hasOwn(record, key);

// The run in flight, from the call that started it until it settles.
let inFlight: Promise<DriveSyncStats> | null = null;

/// One sync run. Background calls join a run in flight; an interactive call
/// waits for it and then runs with its own prompt and progress.
export function syncDrive(options: DriveSyncOptions = {}): Promise<DriveSyncStats> {
  if (inFlight) {
    if (!options.interactive) return inFlight;
    const again = () => syncDrive(options);
    return inFlight.then(again, again);
  }
  // Taken at the call: a run asked for before a disconnect never runs after it.
  const guard = connectionGuard();
  const run = inDriveTurn(() => runDriveSync(options, guard)).then(
    (stats) => {
      setDriveStorageFull(false);
      return stats;
    },
    (error: unknown) => {
      if (error instanceof DriveStorageFullError) {
        guard();
        setDriveStorageFull(true);
      }
      throw error;
    },
  );
  inFlight = run;
  const settle = () => {
    if (inFlight === run) inFlight = null;
  };
  run.then(settle, settle);
  return run;
}

/// Resolves once no run is in flight; the failure of the run waited for is ignored.
export async function waitForDriveSync(): Promise<void> {
  while (inFlight) await inFlight.catch(() => undefined);
}

export function driveSyncStatus(): DriveSyncState {
  const state = readDriveValue<unknown>(DRIVE_KEYS.state, {});
  return state && typeof state === 'object' && !Array.isArray(state) ? (state as DriveSyncState) : {};
}

export function driveDecisionCount(): number {
  return Object.keys(readSyncRecords().needs).length;
}

function emptyStats(): DriveSyncStats {
  return { uploaded: 0, downloaded: 0, renamed: 0, skipped: 0, needsDecision: 0, keptInDrive: 0 };
}

/// The Drive listing by remote id; files without one take no part, and of
/// several with the same id the one listed last counts.
function listingByRemote(listing: DriveFile[]): Map<string, DriveFile> {
  const byRemote = new Map<string, DriveFile>();
  for (const file of listing) {
    const remote = driveFileNotebookId(file);
    if (remote) byRemote.set(remote, file);
  }
  return byRemote;
}

/// Moves the Drive files of the notebooks deleted for good to the Drive
/// trash and forgets them. Every listed file with the id goes, since an
/// upload resent after a dropped connection can leave two; a trashed file
/// leaves the listing and the records under every id that pointed at it,
/// alias targets included, so that it is not brought straight back in. An
/// id stays queued until all its files are trashed.
async function deletionPass(
  records: SyncRecords,
  listing: DriveFile[],
  byRemote: Map<string, DriveFile>,
  guard: ConnectionGuard,
): Promise<void> {
  const { files, seen, alias, sent } = records;
  const handled = new Set<string>();
  let trashedAny = false;
  try {
    for (const id of pendingDriveRemovals()) {
      const fileIds = new Set(listing.filter((file) => driveFileNotebookId(file) === id).map((file) => file.id));
      if (has(files, id)) fileIds.add(files[id]);
      let refused: string | undefined;
      for (const fileId of fileIds) {
        guard();
        try {
          await trashDriveFile(fileId);
        } catch (error) {
          if (error instanceof DriveStorageFullError) throw error;
          refused = fileId;
          continue;
        }
        trashedAny = true;
        for (const [remote, file] of byRemote) if (file.id === fileId) byRemote.delete(remote);
        for (const [key, value] of Object.entries(files)) if (value === fileId) delete files[key];
      }
      if (refused) {
        // Still known here, so that no run brings the file back in meanwhile.
        files[id] = refused;
        continue;
      }
      byRemote.delete(id);
      delete files[id];
      delete seen[id];
      delete alias[id];
      delete sent[id];
      handled.add(id);
    }
  } finally {
    // Also when a full Drive ends the pass: what was trashed stays forgotten.
    if (handled.size > 0 || trashedAny) {
      writeSyncRecords(records, RECORD_ORDER, guard);
      // Ids queued while the pass ran stay queued.
      savePendingDriveRemovals(pendingDriveRemovals().filter((id) => !handled.has(id)));
    }
  }
}

/// Restores a downloaded file with the run's options; null when the clash was skipped.
async function restoreDriveFile(
  file: DriveFile,
  options: RestoreOptions,
  guard: ConnectionGuard,
) {
  guard();
  const blob = await downloadDriveFile(file.id);
  guard();
  return restoreBackup(new File([blob], file.name), options);
}

/// Brings the Drive file's content in as a notebook of its own: a change made
/// elsewhere that the local notebook is about to replace or has not seen.
async function addDriveCopy(file: DriveFile, stats: DriveSyncStats, guard: ConnectionGuard): Promise<void> {
  const info = { renamed: false };
  await restoreDriveFile(file, { info }, guard);
  stats.downloaded += 1;
  if (info.renamed) stats.renamed += 1;
}

/// The latest page `updatedAt` of every notebook, in one pass over the
/// pages, read in batches so that a large library is never held whole.
async function latestPageStamps(): Promise<Map<string, number>> {
  const latest = new Map<string, number>();
  let after: string | undefined;
  for (;;) {
    const from = after === undefined ? db.pages.orderBy(':id') : db.pages.where(':id').above(after);
    const batch = await from.limit(STAMP_PAGE_BATCH).toArray();
    for (const page of batch) {
      const known = latest.get(page.notebookId);
      if (known === undefined || page.updatedAt > known) latest.set(page.notebookId, page.updatedAt);
    }
    if (batch.length < STAMP_PAGE_BATCH) return latest;
    after = batch[batch.length - 1].id;
  }
}

/// Ids for the `creates` files a run may create, reserved in Drive when the
/// first is needed: a create sent twice then makes one file, not two.
/// Answers undefined when Drive gave none, and the file is made without.
function fileIdReserve(guard: ConnectionGuard, creates: number): () => Promise<string | undefined> {
  let ids: string[] = [];
  let left = creates;
  return async () => {
    if (!ids.length) {
      guard();
      ids = await reserveDriveFileIds(left);
    }
    left -= 1;
    return ids.shift();
  };
}

async function runDriveSync(options: DriveSyncOptions, guard: ConnectionGuard): Promise<DriveSyncStats> {
  const stats = emptyStats();
  guard();
  const folderId = await ensureDriveFolder();
  guard();
  // Read in this run's turn, after whatever ran before it wrote its own.
  const records = readSyncRecords();
  const { files, seen, alias, skipped, needs, sent } = records;
  const save = () => writeSyncRecords(records, RECORD_ORDER, guard);

  const listing = await listDriveFolder(folderId);
  guard();
  const byRemote = listingByRemote(listing);
  for (const remote of Object.keys(needs)) if (!byRemote.has(remote)) delete needs[remote];

  await deletionPass(records, listing, byRemote, guard);

  const local = new Set(await db.notebooks.toCollection().primaryKeys());
  const aliasTargets = new Set(Object.values(alias));
  const candidates = [...byRemote].filter(
    ([remote, file]) =>
      !local.has(remote) &&
      !has(files, remote) &&
      !aliasTargets.has(remote) &&
      !(has(skipped, remote) && skipped[remote] === driveFileStamp(file)),
  );
  for (const remote of byRemote.keys()) if (!local.has(remote) && has(files, remote)) stats.keptInDrive += 1;

  const memo = createClashMemo();
  for (const [i, [remote, file]] of candidates.entries()) {
    options.onProgress?.(i, candidates.length);
    const remaining = candidates.length - i - 1;
    const stamp = driveFileStamp(file);
    const info = { renamed: false };
    const report: { existingId?: string; identical?: boolean } = {};
    const clash = options.interactive
      ? async (question: ClashInfo): Promise<ClashChoice> => {
          const choice = await askNameClash({ ...question, remaining }, memo);
          guard();
          return choice;
        }
      : async (): Promise<ClashChoice> => 'skip';
    const restored = await restoreDriveFile(
      file,
      // The file's own stamp, so that the notebook does not look changed
      // here and go back up under a new stamp, which other computers would
      // take for an edit and copy.
      { preserveId: true, info, skipped: report, clash, updatedAt: stamp > 0 ? stamp : undefined },
      guard,
    );
    if (restored) {
      files[restored.id] = file.id;
      if (restored.id !== remote) files[remote] = file.id;
      seen[remote] = stamp;
      delete needs[remote];
      stats.downloaded += 1;
      if (info.renamed) stats.renamed += 1;
    } else if (options.interactive) {
      const existing = report.existingId;
      if (report.identical && existing && !has(files, existing) && !has(alias, existing)) {
        alias[existing] = remote;
        // Seen at this stamp: a later stamp is then a change, not the copy the user declined.
        seen[existing] = stamp;
      } else {
        skipped[remote] = stamp;
      }
      delete needs[remote];
      stats.skipped += 1;
    } else {
      needs[remote] = driveFileTitle(file);
      stats.needsDecision += 1;
      continue;
    }
    save();
  }
  options.onProgress?.(candidates.length, candidates.length);

  const pageStamps = await latestPageStamps();
  const notebooks = (await db.notebooks.toArray()).filter((notebook) => !notebook.deletedAt);
  const fileOf = (id: string) => byRemote.get(id) ?? (has(alias, id) ? byRemote.get(alias[id]) : undefined);
  const reserveId = fileIdReserve(guard, notebooks.filter((notebook) => !fileOf(notebook.id)).length);
  for (const notebook of notebooks) {
    let stamp = Math.max(notebook.updatedAt, pageStamps.get(notebook.id) ?? notebook.updatedAt);
    const file = fileOf(notebook.id);
    const remote = driveFileStamp(file);
    if (file && has(sent, notebook.id) && remote === sent[notebook.id]) {
      // A replacement whose answer never came went through after all: what
      // Drive holds is this computer's own upload, not a change elsewhere.
      files[notebook.id] = file.id;
      seen[notebook.id] = remote;
      delete sent[notebook.id];
    }
    const known = has(files, notebook.id);

    if (file && remote >= stamp) {
      files[notebook.id] = file.id;
      let changed = false;
      const name = driveFileName(notebook.title);
      if (file.name !== name) {
        guard();
        try {
          await renameDriveFile(file.id, name);
          changed = true;
        } catch (error) {
          if (error instanceof DriveStorageFullError) throw error;
        }
      }
      const last = has(seen, notebook.id) ? seen[notebook.id] : known ? remote : 0;
      // Any stamp other than the one seen is a change elsewhere, an older one
      // too: another computer's clock may be behind this one.
      if (remote > stamp && remote !== last) {
        await addDriveCopy(file, stats, guard);
        changed = true;
      }
      seen[notebook.id] = remote;
      if (changed) save();
      continue;
    }

    // A stamp that reads as 0 tells nothing, and is no change.
    if (file && has(seen, notebook.id) && remote > 0 && remote !== seen[notebook.id]) {
      await addDriveCopy(file, stats, guard);
      // The copy holds that version now: a failed upload must not make it again.
      seen[notebook.id] = remote;
      save();
    }
    // Read again right before the upload: an edit made during the run gets its newest stamp.
    stamp = await computeChangeStamp(notebook.id, notebook.updatedAt);
    const metadata: DriveFileProperties = {
      name: driveFileName(notebook.title),
      appProperties: {
        nbId: file ? driveFileNotebookId(file) : notebook.id,
        stamp: String(stamp),
        title: notebook.title.slice(0, TITLE_PROPERTY_MAX_UNITS),
      },
    };
    if (file) {
      sent[notebook.id] = stamp;
      writeSyncRecords(records, ['sent'], guard);
    } else {
      metadata.parents = [folderId];
      const id = await reserveId();
      if (id) metadata.id = id;
    }
    guard();
    const content = await buildBackup(notebook.id);
    guard();
    files[notebook.id] = await uploadDriveFile(content, metadata, file?.id);
    seen[notebook.id] = stamp;
    delete sent[notebook.id];
    stats.uploaded += 1;
    save();
  }

  save();
  writeDriveValue(DRIVE_KEYS.state, { lastSync: Date.now(), folderId } satisfies DriveSyncState);
  return stats;
}

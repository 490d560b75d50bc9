// Two-way sync of the notebooks with the application's Drive folder.
import { db } from '../data/db';
import { buildBackup, inspectBackupBlob, localFingerprint } from '../data/backup';
import { createClashMemo, askNameClash } from '../data/nameClash';
import { updatePendingDriveRemovals } from '../data/driveBookkeeping';
import { computeChangeStamp, pendingDriveRemovals } from '../data/notebooks';
import { restoreBackup } from '../data/restore';
import type { ClashChoice, ClashInfo, Notebook, RestoreOptions } from '../data/types';
import { STAMP_PAGE_BATCH, TITLE_PROPERTY_MAX_UNITS } from './constants';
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
import {
  connectionGuard,
  driveFileNotebookId,
  driveFileStamp,
  driveFileTitle,
  inDriveTurn,
  readDriveState,
  readSyncRecords,
  writeDriveState,
  writeSyncRecords,
  type ConnectionGuard,
  type DriveSyncState,
  type SyncRecords,
} from './syncRecords';

export type { DriveSyncState } from './syncRecords';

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

export function driveSyncStatus(): Promise<DriveSyncState> {
  return readDriveState();
}

/// The clashes left for a decision in the folder of the last run.
export async function driveDecisionCount(): Promise<number> {
  const { folderId } = await readDriveState();
  return Object.keys((await readSyncRecords(folderId ?? '')).needs).length;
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
  save: () => Promise<void>,
  listing: DriveFile[],
  byRemote: Map<string, DriveFile>,
  guard: ConnectionGuard,
): Promise<void> {
  const { files, seen, alias, sent } = records;
  const handled = new Set<string>();
  let trashedAny = false;
  try {
    for (const id of await pendingDriveRemovals()) {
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
      await save();
      // Ids queued while the pass ran stay queued.
      await updatePendingDriveRemovals((ids) => ids.filter((id) => !handled.has(id)));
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
/// `record` notes it in the same transaction, so that it is never made twice.
async function addDriveCopy(
  file: DriveFile,
  stats: DriveSyncStats,
  guard: ConnectionGuard,
  record: () => Promise<void>,
  blob?: Blob,
): Promise<void> {
  const info = { renamed: false };
  guard();
  const content = blob ?? (await downloadDriveFile(file.id));
  guard();
  await restoreBackup(new File([content], file.name), { info, record });
  stats.downloaded += 1;
  if (info.renamed) stats.renamed += 1;
}

/// For a Drive file this computer holds no record of (a first connection to
/// a folder other computers filled): whether its content differs from the
/// local notebook's, and the bytes read to tell.
async function differsHere(
  file: DriveFile,
  notebookId: string,
  guard: ConnectionGuard,
): Promise<{ differs: boolean; blob: Blob }> {
  guard();
  const blob = await downloadDriveFile(file.id);
  const info = await inspectBackupBlob(blob);
  return { differs: !info || info.fingerprint !== (await localFingerprint(notebookId)), blob };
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
  const state = await readDriveState();
  if (state.folderId !== folderId) await writeDriveState({ ...state, folderId });
  // Read in this run's turn, after whatever ran before it wrote its own.
  const records = await readSyncRecords(folderId);
  const { files, seen, alias, skipped, needs, sent } = records;
  const save = () => writeSyncRecords(folderId, records);

  const listing = await listDriveFolder(folderId);
  guard();
  const byRemote = listingByRemote(listing);
  let noted = false;
  for (const remote of Object.keys(needs)) {
    if (byRemote.has(remote)) continue;
    delete needs[remote];
    noted = true;
  }

  await deletionPass(records, save, listing, byRemote, guard);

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
    // The notebook and the record of it commit together: a crash right
    // after cannot leave one without the other and bring the file in again.
    const record = async (restored: Notebook) => {
      files[restored.id] = file.id;
      if (restored.id !== remote) files[remote] = file.id;
      seen[remote] = stamp;
      delete needs[remote];
      await save();
    };
    const restored = await restoreDriveFile(
      file,
      // The file's own stamp, so that the notebook does not look changed
      // here and go back up under a new stamp, which other computers would
      // take for an edit and copy.
      { preserveId: true, info, skipped: report, clash, updatedAt: stamp > 0 ? stamp : undefined, record },
      guard,
    );
    if (restored) {
      stats.downloaded += 1;
      if (info.renamed) stats.renamed += 1;
      continue;
    }
    if (options.interactive) {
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
      if (needs[remote] !== driveFileTitle(file)) noted = true;
      needs[remote] = driveFileTitle(file);
      stats.needsDecision += 1;
      continue;
    }
    await save();
  }
  options.onProgress?.(candidates.length, candidates.length);
  if (noted) await save();

  const pageStamps = await latestPageStamps();
  const notebooks = (await db.notebooks.toArray()).filter((notebook) => !notebook.deletedAt);
  const fileOf = (id: string) => byRemote.get(id) ?? (has(alias, id) ? byRemote.get(alias[id]) : undefined);
  const reserveId = fileIdReserve(guard, notebooks.filter((notebook) => !fileOf(notebook.id)).length);
  for (const notebook of notebooks) {
    let stamp = Math.max(notebook.updatedAt, pageStamps.get(notebook.id) ?? notebook.updatedAt);
    const file = fileOf(notebook.id);
    const remote = driveFileStamp(file);
    if (file && has(sent, notebook.id) && remote === sent[notebook.id]) {
      // An upload whose answer never came, or whose record a crash lost,
      // went through after all: what Drive holds is this computer's own
      // upload, not a change elsewhere.
      files[notebook.id] = file.id;
      seen[notebook.id] = remote;
      delete sent[notebook.id];
      await save();
    }
    let copied: Blob | undefined;
    if (file && !has(seen, notebook.id) && remote !== stamp) {
      // No record of this file here (a first connection to a folder that
      // other computers filled, another account): stamps from two clocks
      // tell nothing, the content does. A version that differs arrives as
      // a copy before anything replaces it.
      const { differs, blob } = await differsHere(file, notebook.id, guard);
      if (differs) copied = blob;
      else {
        seen[notebook.id] = remote;
        await save();
      }
    }
    const noteSeen = async () => {
      seen[notebook.id] = remote;
      await save();
    };
    if (copied) await addDriveCopy(file!, stats, guard, noteSeen, copied);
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
        await addDriveCopy(file, stats, guard, noteSeen);
        changed = true;
      }
      if (seen[notebook.id] !== remote || changed) await noteSeen();
      continue;
    }

    // A stamp that reads as 0 tells nothing, and is no change.
    if (file && has(seen, notebook.id) && remote > 0 && remote !== seen[notebook.id]) {
      // The copy holds that version now: a failed upload must not make it again.
      await addDriveCopy(file, stats, guard, noteSeen);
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
    if (!file) {
      metadata.parents = [folderId];
      const id = await reserveId();
      if (id) metadata.id = id;
    }
    // Written ahead: a crash or a lost answer after Drive took the upload
    // leaves the stamp that tells the next run this version is its own.
    sent[notebook.id] = stamp;
    await save();
    guard();
    const content = await buildBackup(notebook.id);
    guard();
    files[notebook.id] = await uploadDriveFile(content, metadata, file?.id);
    seen[notebook.id] = stamp;
    delete sent[notebook.id];
    stats.uploaded += 1;
    await save();
  }

  // A run that a disconnect overtook is not a completed one.
  guard();
  await writeDriveState({ lastSync: Date.now(), folderId });
  return stats;
}

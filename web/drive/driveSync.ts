// Two-way sync of the notebooks with the application's Drive folder.
import Dexie from 'dexie';
import { db } from '../data/db';
import { buildBackup, inspectBackupBlob, localFingerprint } from '../data/backup';
import { createClashMemo, askNameClash } from '../data/nameClash';
import { updatePendingDriveRemovals } from '../data/driveBookkeeping';
import { computeChangeState, PageTimes, pendingDriveRemovals } from '../data/notebooks';
import { restoreBackup } from '../data/restore';
import type { ClashChoice, ClashInfo, Notebook, RestoreOptions } from '../data/types';
import { STAMP_PAGE_BATCH, TITLE_PROPERTY_MAX_UNITS } from './constants';
import { DriveRequestError, DriveStorageFullError, setDriveStorageFull } from './driveApi';
import {
  DriveFileTooLargeError,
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
import { driveSettings } from './driveSettings';
import { driveSyncStats, type DriveSyncStats } from './syncStats';
import { syncStep } from './syncDecision';
import {
  connectionGuard,
  driveFileBase,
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
export type { DriveSyncStats } from './syncStats';

export interface DriveSyncOptions {
  interactive?: boolean;
  onProgress?: (done: number, total: number) => void;
}

const has = (record: object, key: string) => Object.hasOwn(record, key);

// The run in flight, from the call that started it until it settles.
let inFlight: Promise<DriveSyncStats> | null = null;

// Notebook id → the change stamp and the limit at which its backup was found
// too large: a notebook of hundreds of megabytes is not built again every run
// to learn the same.
const tooLargeAt = new Map<string, { stamp: number; limit: number }>();

/**
 * One sync run. Background calls join a run in flight; an interactive call
 * waits for it and then runs with its own prompt and progress.
 */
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

/** Resolves once no run is in flight; the failure of the run waited for is ignored. */
export async function waitForDriveSync(): Promise<void> {
  while (inFlight) await inFlight.catch(() => undefined);
}

export function driveSyncStatus(): Promise<DriveSyncState> {
  return readDriveState();
}

/** The clashes left for a decision in the folder of the last run. */
export async function driveDecisionCount(): Promise<number> {
  const { folderId } = await readDriveState();
  return Object.keys((await readSyncRecords(folderId ?? '')).needs).length;
}

/**
 * The Drive listing by remote id; files without one take no part, and of
 * several with the same id the one listed last counts.
 */
function listingByRemote(listing: DriveFile[]): Map<string, DriveFile> {
  const byRemote = new Map<string, DriveFile>();
  for (const file of listing) {
    const remote = driveFileNotebookId(file);
    if (remote) byRemote.set(remote, file);
  }
  return byRemote;
}

/**
 * Moves the Drive files of the notebooks deleted for good to the Drive
 * trash and forgets them. Every listed file with the id goes, since an
 * upload resent after a dropped connection can leave two; a trashed file
 * leaves the listing and the records under every id that pointed at it,
 * alias targets included, so that it is not brought straight back in. An
 * id stays queued until all its files are trashed.
 */
async function deletionPass(
  records: SyncRecords,
  save: () => Promise<void>,
  listing: DriveFile[],
  byRemote: Map<string, DriveFile>,
  guard: ConnectionGuard,
): Promise<void> {
  const { files, seen, alias, sent, localStamps, localMarks, titles, uploadedOver, fingerprints } = records;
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
      delete localStamps[id];
      delete localMarks[id];
      delete titles[id];
      delete uploadedOver[id];
      delete fingerprints[id];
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

/**
 * What `restoreDriveFile` answers for a file that is too large to download
 * or whose content restore refuses.
 */
const UNREADABLE = Symbol('unreadable');

/** What a run's reads of Drive files share. */
interface DriveFileReader {
  guard: ConnectionGuard;
  /** The file's bytes; UNREADABLE when it is too large to download. */
  fetch(file: DriveFile): Promise<Blob | typeof UNREADABLE>;
}

/**
 * Reads files for a run. A file found too large is noted with its Drive
 * version and the limit in `oversize`, and is not downloaded again until
 * either changes: a file that does not declare its length costs the whole
 * limit to find out.
 */
function driveFileReader(
  guard: ConnectionGuard,
  oversize: Record<string, string>,
  save: () => Promise<void>,
): DriveFileReader {
  return {
    guard,
    async fetch(file) {
      const found = file.version === undefined ? undefined : `${file.version}/${driveSettings().downloadLimit}`;
      if (found !== undefined && has(oversize, file.id) && oversize[file.id] === found) return UNREADABLE;
      guard();
      try {
        return await downloadDriveFile(file.id);
      } catch (error) {
        if (!(error instanceof DriveFileTooLargeError)) throw error;
        if (found !== undefined) {
          oversize[file.id] = found;
          await save();
        }
        return UNREADABLE;
      }
    },
  };
}

/**
 * Restores a downloaded file (or the bytes already read from it) with the
 * run's options; null when the clash was skipped. A file that cannot be
 * read answers UNREADABLE, so that one bad file does not end every run
 * before its uploads; failures of Drive, of the database or of the
 * connection still end the run.
 */
async function restoreDriveFile(
  file: DriveFile,
  options: RestoreOptions,
  reader: DriveFileReader,
  fetched?: Blob,
): Promise<Notebook | null | typeof UNREADABLE> {
  const blob = fetched ?? (await reader.fetch(file));
  if (blob === UNREADABLE) return UNREADABLE;
  reader.guard();
  let clashFailed = false;
  const ask = options.clash;
  const clash = ask
    ? async (info: ClashInfo): Promise<ClashChoice> => {
        try {
          return await ask(info);
        } catch (error) {
          clashFailed = true;
          throw error;
        }
      }
    : undefined;
  try {
    return await restoreBackup(new File([blob], file.name), { ...options, clash });
  } catch (error) {
    if (clashFailed || error instanceof Dexie.DexieError) throw error;
    return UNREADABLE;
  }
}

/**
 * Brings the Drive file's content in as a notebook of its own: a change made
 * elsewhere that the local notebook is about to replace or has not seen.
 * `record` notes it in the same transaction, so that it is never made twice.
 * Null when the file could not be read; it is then named in the stats.
 */
async function addDriveCopy(
  file: DriveFile,
  stats: DriveSyncStats,
  reader: DriveFileReader,
  record: () => Promise<void>,
  fetched?: Blob,
): Promise<Notebook | null> {
  const info = { renamed: false };
  const copy = await restoreDriveFile(file, { info, recordWith: record }, reader, fetched);
  // Restored without a clash question, so never skipped.
  if (copy === UNREADABLE || copy === null) {
    stats.unreadable.push(file.name);
    return null;
  }
  stats.downloaded += 1;
  if (info.renamed) stats.renamed += 1;
  return copy;
}

/** Records the notebook as it is stored now as the one in step with Drive. */
export async function noteInStep(records: SyncRecords, id: string): Promise<void> {
  const notebook = await db.notebooks.get(id);
  if (!notebook) return;
  const { stamp, mark } = await computeChangeState(id, notebook.updatedAt);
  records.localStamps[id] = stamp;
  records.localMarks[id] = mark;
  delete records.uploadedOver[id];
}

/**
 * Renames the Drive file when the title here changed since the last sync
 * (or none was recorded) and the file's name no longer fits it; a title
 * another computer gives the same notebook is not fought over. True when
 * a rename was made.
 */
async function renameOnTitleChange(
  file: DriveFile,
  notebook: Notebook,
  titles: Record<string, string>,
  guard: ConnectionGuard,
): Promise<boolean> {
  if (has(titles, notebook.id) && titles[notebook.id] === notebook.title) return false;
  const name = driveFileName(notebook.title);
  if (file.name !== name) {
    guard();
    try {
      await renameDriveFile(file.id, name);
    } catch (error) {
      if (error instanceof DriveStorageFullError) throw error;
      // Tried again at the next run.
      return false;
    }
  }
  titles[notebook.id] = notebook.title;
  return file.name !== name;
}

/**
 * For a Drive file this computer holds no record of (a first connection to
 * a folder other computers filled, a file made again elsewhere): whether its
 * content differs from the local notebook's, whether it is the version
 * whose fingerprint `synced` is, and the bytes read to tell. UNREADABLE
 * when the file is too large to download.
 */
async function differsHere(
  file: DriveFile,
  notebookId: string,
  synced: string | undefined,
  reader: DriveFileReader,
): Promise<{ differs: boolean; isSynced: boolean; blob: Blob } | typeof UNREADABLE> {
  const blob = await reader.fetch(file);
  if (blob === UNREADABLE) return UNREADABLE;
  const info = await inspectBackupBlob(blob);
  return {
    differs: !info || info.fingerprint !== (await localFingerprint(notebookId)),
    isSynced: !!info && info.fingerprint === synced,
    blob,
  };
}

/** The page times of every notebook, in one pass over the pages, read in
 *  batches so that a large library is never held whole. */
async function pageTimesOfAll(): Promise<Map<string, PageTimes>> {
  const times = new Map<string, PageTimes>();
  let after: string | undefined;
  for (;;) {
    const from = after === undefined ? db.pages.orderBy(':id') : db.pages.where(':id').above(after);
    const batch = await from.limit(STAMP_PAGE_BATCH).toArray();
    for (const page of batch) {
      let own = times.get(page.notebookId);
      if (!own) times.set(page.notebookId, (own = new PageTimes()));
      own.add(page.updatedAt);
    }
    if (batch.length < STAMP_PAGE_BATCH) return times;
    after = batch[batch.length - 1].id;
  }
}

/**
 * Ids for the `creates` files a run may create, reserved in Drive when the
 * first is needed: a create sent twice then makes one file, not two.
 * Answers undefined when Drive gave none, and the file is made without.
 */
function fileIdReserve(guard: ConnectionGuard, creates: number): () => Promise<string | undefined> {
  let ids: string[] = [];
  let left = creates;
  return async () => {
    if (!ids.length) {
      guard();
      // Copies brought in during the run are created too, beyond the count.
      ids = await reserveDriveFileIds(Math.max(left, 1));
    }
    left -= 1;
    return ids.shift();
  };
}

async function runDriveSync(options: DriveSyncOptions, guard: ConnectionGuard): Promise<DriveSyncStats> {
  const stats = driveSyncStats();
  guard();
  const folderId = await ensureDriveFolder();
  guard();
  const state = await readDriveState();
  if (state.folderId !== folderId) await writeDriveState({ ...state, folderId });
  // Read in this run's turn, after whatever ran before it wrote its own.
  const records = await readSyncRecords(folderId);
  const { files, seen, alias, skipped, needs, sent, localStamps, localMarks, titles, uploadedOver, fingerprints } =
    records;
  const save = () => writeSyncRecords(folderId, records);

  const listing = await listDriveFolder(folderId);
  guard();
  const byRemote = listingByRemote(listing);
  const listed = new Set(listing.map((file) => file.id));
  const reader = driveFileReader(guard, records.oversize, save);
  let noted = false;
  for (const fileId of Object.keys(records.oversize)) {
    if (listed.has(fileId)) continue;
    delete records.oversize[fileId];
    noted = true;
  }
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
      ({ stamp: localStamps[restored.id], mark: localMarks[restored.id] } = await computeChangeState(
        restored.id,
        restored.updatedAt,
      ));
      titles[restored.id] = restored.title;
      delete needs[remote];
      await save();
    };
    const restored = await restoreDriveFile(
      file,
      // The file's own stamp, so that the notebook does not look changed
      // here and go back up under a new stamp, which other computers would
      // take for an edit and copy.
      { preserveId: true, info, skipped: report, clash, updatedAt: stamp > 0 ? stamp : undefined, recordWith: record },
      reader,
    );
    if (restored === UNREADABLE) {
      stats.unreadable.push(file.name);
      continue;
    }
    if (restored) {
      stats.downloaded += 1;
      if (info.renamed) stats.renamed += 1;
      // Outside the restore's transaction, which a digest would end early.
      // A crash before this leaves none, and a file made again elsewhere
      // from this version then arrives as a copy, as it would without it.
      fingerprints[restored.id] = await localFingerprint(restored.id);
      await save();
      continue;
    }
    if (options.interactive) {
      const existing = report.existingId;
      if (report.identical && existing && !has(files, existing) && !has(alias, existing)) {
        alias[existing] = remote;
        // Seen at this stamp: a later stamp is then a change, not the copy the user declined.
        seen[existing] = stamp;
        await noteInStep(records, existing);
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

  const pageTimes = await pageTimesOfAll();
  const notebooks = (await db.notebooks.toArray()).filter((notebook) => !notebook.deletedAt);
  const fileOf = (id: string) => byRemote.get(id) ?? (has(alias, id) ? byRemote.get(alias[id]) : undefined);
  const reserveId = fileIdReserve(guard, notebooks.filter((notebook) => !fileOf(notebook.id)).length);

  const syncNotebook = async (notebook: Notebook): Promise<void> => {
    const { id } = notebook;
    const times = pageTimes.get(id) ?? new PageTimes();
    let stamp = times.stamp(notebook.updatedAt);
    let mark = times.mark(notebook.updatedAt);
    const file = fileOf(id);
    const remote = driveFileStamp(file);
    if (file && has(sent, id) && remote === sent[id]) {
      // An upload whose answer never came, or whose record a crash lost,
      // went through after all: what Drive holds is this computer's own
      // upload, not a change elsewhere.
      files[id] = file.id;
      seen[id] = remote;
      localStamps[id] = remote;
      // The mark of that upload is this one unless the notebook changed since.
      if (stamp === remote) localMarks[id] = mark;
      else delete localMarks[id];
      delete uploadedOver[id];
      // What that upload held is not known here.
      delete fingerprints[id];
      delete sent[id];
      await save();
    }
    // The file this notebook synced with is gone (moved to the Drive trash
    // elsewhere) and another computer made a new one for it, from a version
    // that may never have held what this one holds: nothing of that file
    // was seen here.
    const replaced = file !== undefined && has(files, id) && files[id] !== file.id && !listed.has(files[id]);
    let seenHere = has(seen, id) && !replaced ? seen[id] : undefined;
    let fetched: Blob | undefined;
    let differs = false;
    if (file && seenHere === undefined && remote !== stamp) {
      const compared = await differsHere(file, id, has(fingerprints, id) ? fingerprints[id] : undefined, reader);
      if (compared === UNREADABLE) {
        stats.unreadable.push(file.name);
        return;
      }
      ({ differs, blob: fetched } = compared);
      // Made again elsewhere from the version last synced here: nothing in
      // it is new here, and an edit made since replaces it with no copy.
      if (compared.isSynced) seenHere = remote;
    }
    const step = file
      ? syncStep({
          stamp,
          remote,
          seen: seenHere,
          stampAtSync: has(localStamps, id) ? localStamps[id] : undefined,
          mark,
          markAtSync: has(localMarks, id) ? localMarks[id] : undefined,
          differs,
          base: driveFileBase(file),
          replacedHere: has(uploadedOver, id) ? uploadedOver[id] : undefined,
        })
      : { copyFirst: false, upload: true };
    // Notes the Drive version as seen, in the transaction of the copy that
    // holds it when one is made; a notebook not uploaded is in step with it.
    const noteSeen = async () => {
      seen[id] = remote;
      delete uploadedOver[id];
      if (!step.upload) {
        localStamps[id] = stamp;
        localMarks[id] = mark;
      }
      await save();
    };

    if (file && !step.upload) {
      const before = { file: files[id], title: titles[id] };
      files[id] = file.id;
      const renamed = await renameOnTitleChange(file, notebook, titles, guard);
      if (step.copyFirst) {
        if (!(await addDriveCopy(file, stats, reader, noteSeen, fetched)) && renamed) await save();
        return;
      }
      const changed = before.file !== file.id || before.title !== titles[id];
      const inStep = seen[id] === remote && localStamps[id] === stamp && localMarks[id] === mark;
      if (changed || renamed || !inStep) await noteSeen();
      return;
    }

    if (file && step.copyFirst) {
      // Changed here and elsewhere, or met here for the first time with
      // other content: the other version arrives as a notebook of its own
      // before the upload replaces it, and its record with it, so that a
      // failed upload does not make it again. One that cannot be read is
      // not replaced.
      const copy = await addDriveCopy(file, stats, reader, noteSeen, fetched);
      if (!copy) return;
      // The copy goes up as a file of its own before the upload replaces
      // its version: until then it would be in no current Drive file, and
      // if the copy were trashed here first, the computer that made that
      // version, which holds it unchanged, would have no backup of it.
      await syncNotebook(copy);
    }
    // Read again right before the upload: an edit made during the run gets its newest stamp.
    ({ stamp, mark } = await computeChangeState(id, notebook.updatedAt));
    const limit = driveSettings().downloadLimit;
    const refused = tooLargeAt.get(id);
    if (refused?.stamp === stamp && refused.limit === limit) {
      stats.tooLarge.push(notebook.title);
      return;
    }
    guard();
    const content = await buildBackup(id);
    const fingerprint = await localFingerprint(id);
    // A file Drive holds that no download may take back is no backup.
    if (content.size > limit) {
      tooLargeAt.set(id, { stamp, limit });
      stats.tooLarge.push(notebook.title);
      return;
    }
    tooLargeAt.delete(id);
    const metadata: DriveFileProperties = {
      name: driveFileName(notebook.title),
      appProperties: {
        nbId: file ? driveFileNotebookId(file) : id,
        stamp: String(stamp),
        title: notebook.title.slice(0, TITLE_PROPERTY_MAX_UNITS),
        // Tells the computers that last wrote the file whether this upload
        // saw their version before replacing it.
        ...(file ? { base: String(remote) } : {}),
      },
    };
    if (!file) {
      metadata.parents = [folderId];
      const reserved = await reserveId();
      if (reserved) metadata.id = reserved;
    }
    // Written ahead: a crash or a lost answer after Drive took the upload
    // leaves the stamp that tells the next run this version is its own.
    sent[id] = stamp;
    await save();
    guard();
    try {
      files[id] = await uploadDriveFile(content, metadata, file?.id);
    } catch (error) {
      // A create whose answer never came may have made the file under its
      // reserved id: known here, it is this notebook's file, and stays
      // known once the notebook is deleted here, instead of coming back.
      if (!file && metadata.id && !(error instanceof DriveRequestError || error instanceof DriveStorageFullError)) {
        files[id] = metadata.id;
        await save();
      }
      throw error;
    }
    seen[id] = stamp;
    localStamps[id] = stamp;
    localMarks[id] = mark;
    titles[id] = notebook.title;
    fingerprints[id] = fingerprint;
    if (file) uploadedOver[id] = remote;
    else delete uploadedOver[id];
    delete sent[id];
    stats.uploaded += 1;
    await save();
  };

  // Notebooks without a Drive file first: a copy that a kill left before
  // its upload is in Drive before the upload that replaces its version.
  const withoutFile = notebooks.filter((notebook) => !fileOf(notebook.id));
  for (const notebook of [...withoutFile, ...notebooks.filter((notebook) => fileOf(notebook.id))]) {
    await syncNotebook(notebook);
  }

  // A run that a disconnect overtook is not a completed one.
  guard();
  await writeDriveState({ lastSync: Date.now(), folderId });
  return stats;
}

// Notebooks with the same content, on this computer and in the Drive folder,
// and moving chosen Drive copies to the Drive trash.
import { inspectBackupBlob, localFingerprint } from '../data/backup';
import { db } from '../data/db';
import { NUMBERED_TITLE_SUFFIX } from './constants';
import { downloadDriveFile, ensureDriveFolder, trashDriveFile } from './driveFiles';
import { scanDriveFolder } from './driveFolderScan';
import { waitForDriveSync } from './driveSync';
import {
  connectionGuard,
  driveFileNotebookId,
  driveFileStamp,
  inDriveTurn,
  readSyncRecords,
  writeSyncRecords,
} from './syncRecords';

export interface DriveDuplicateCopy {
  fileId: string;
  nbId: string;
  title: string;
  stamp: number;
  onThisComputer: boolean;
}

export interface DriveDuplicateGroup {
  copies: DriveDuplicateCopy[];
}

export interface LocalDuplicateCopy {
  id: string;
  title: string;
  pages: number;
  createdAt: number;
  updatedAt: number;
}

export interface LocalDuplicateGroup {
  copies: LocalDuplicateCopy[];
}

/**
 * Appends `item` to the list of `key`; lists keep the order in which their
 * keys first came.
 */
function addTo<T>(groups: Map<string, T[]>, key: string, item: T): void {
  const list = groups.get(key);
  if (list) list.push(item);
  else groups.set(key, [item]);
}

function groupsOf<T>(groups: Map<string, T[]>, order: (a: T, b: T) => number): { copies: T[] }[] {
  return [...groups.values()].filter((copies) => copies.length > 1).map((copies) => ({ copies: copies.sort(order) }));
}

/**
 * Reads every file of the Drive folder and groups those with the same
 * notebook content, newest stamp first; files that are no notebook are left out.
 */
export async function findDriveDuplicates(
  onProgress?: (done: number, total: number) => void,
): Promise<DriveDuplicateGroup[]> {
  const guard = connectionGuard();
  const { files, local } = await scanDriveFolder(guard);
  const groups = new Map<string, DriveDuplicateCopy[]>();
  for (const [i, file] of files.entries()) {
    onProgress?.(i, files.length);
    guard();
    const info = await inspectBackupBlob(await downloadDriveFile(file.id));
    if (!info) continue;
    const nbId = driveFileNotebookId(file);
    addTo(groups, info.fingerprint, {
      fileId: file.id,
      nbId,
      title: file.appProperties?.title || info.title,
      stamp: driveFileStamp(file),
      onThisComputer: nbId !== '' && local.has(nbId),
    });
  }
  onProgress?.(files.length, files.length);
  return groupsOf(groups, (a, b) => b.stamp - a.stamp);
}

/**
 * Moves the files to the Drive trash, one after another; answers how many.
 * The notebooks here that synced into them get new files at the next sync.
 */
export async function trashDriveFiles(fileIds: string[]): Promise<number> {
  const guard = connectionGuard();
  // Outside the turn: a run waited for inside it would queue behind this one.
  await waitForDriveSync();
  return inDriveTurn(async () => {
    let count = 0;
    for (const fileId of fileIds) {
      guard();
      await trashDriveFile(fileId);
      count += 1;
    }
    if (!count) return 0;
    const folderId = await ensureDriveFolder();
    const records = await readSyncRecords(folderId);
    const trashed = new Set(fileIds);
    for (const [id, fileId] of Object.entries(records.files)) if (trashed.has(fileId)) delete records.files[id];
    await writeSyncRecords(folderId, records);
    // What was trashed stays recorded; a disconnect meanwhile still ends it.
    guard();
    return count;
  });
}

const isNumbered = (title: string) => NUMBERED_TITLE_SUFFIX.test(title);

/**
 * Groups the notebooks outside the trash that hold the same content; the
 * first copy of each group is the one to keep: a title without a number
 * before a numbered one, then the oldest.
 */
export async function findLocalDuplicates(): Promise<LocalDuplicateGroup[]> {
  const notebooks = await db.notebooks.filter((nb) => nb.deletedAt === undefined).toArray();
  const groups = new Map<string, LocalDuplicateCopy[]>();
  for (const nb of notebooks) {
    const pages = await db.pages.where('notebookId').equals(nb.id).count();
    addTo(groups, await localFingerprint(nb.id), {
      id: nb.id,
      title: nb.title,
      pages,
      createdAt: nb.createdAt,
      updatedAt: nb.updatedAt,
    });
  }
  return groupsOf(
    groups,
    (a, b) => Number(isNumbered(a.title)) - Number(isNumbered(b.title)) || a.createdAt - b.createdAt,
  );
}

// Notebooks that are in the Drive folder but not on this computer, and
// bringing chosen ones back.
import { restoreBackup } from '../data/backup';
import { askNameClash, createClashMemo } from '../data/nameClash';
import { computeChangeState } from '../data/notebooks';
import { DRIVE_FILE_SUFFIX } from './constants';
import { downloadDriveFile, ensureDriveFolder } from './driveFiles';
import { scanDriveFolder } from './driveFolderScan';
import { noteInStep, waitForDriveSync } from './driveSync';
import {
  connectionGuard,
  driveFileNotebookId,
  driveFileStamp,
  driveFileTitle,
  inDriveTurn,
  readSyncRecords,
  writeSyncRecords,
} from './syncRecords';

export interface DriveOnlyNotebook {
  fileId: string;
  nbId: string;
  title: string;
  stamp: number;
}

/**
 * The folder's notebooks that no notebook here holds, the trash included,
 * and that no notebook here syncs into; sorted by title.
 */
export async function listDriveOnlyNotebooks(): Promise<DriveOnlyNotebook[]> {
  const { folderId, files, local } = await scanDriveFolder(connectionGuard());
  const aliasTargets = new Set(Object.values((await readSyncRecords(folderId)).alias));
  const found: DriveOnlyNotebook[] = [];
  for (const file of files) {
    const nbId = driveFileNotebookId(file);
    if (nbId === '' || local.has(nbId) || aliasTargets.has(nbId)) continue;
    found.push({ fileId: file.id, nbId, title: driveFileTitle(file), stamp: driveFileStamp(file) });
  }
  const byTitle = new Intl.Collator();
  return found.sort((a, b) => byTitle.compare(a.title, b.title));
}

/**
 * Restores the chosen Drive notebooks here, keeping their ids when free and
 * asking about every title clash. Nothing in Drive changes.
 */
export async function bringBackFromDrive(
  items: DriveOnlyNotebook[],
  onProgress?: (done: number, total: number) => void,
): Promise<{ added: number; skipped: number }> {
  const guard = connectionGuard();
  // Outside the turn: a run waited for inside it would queue behind this one.
  await waitForDriveSync();
  return inDriveTurn(async () => {
    guard();
    const folderId = await ensureDriveFolder();
    const records = await readSyncRecords(folderId);
    const memo = createClashMemo();
    let added = 0;
    let skippedCount = 0;
    for (const [i, item] of items.entries()) {
      onProgress?.(i, items.length);
      guard();
      const blob = await downloadDriveFile(item.fileId);
      guard();
      const skipped: { existingId?: string; identical?: boolean } = {};
      const restored = await restoreBackup(new File([blob], item.title + DRIVE_FILE_SUFFIX), {
        preserveId: true,
        skipped,
        clash: (info) => askNameClash({ ...info, remaining: items.length - i - 1 }, memo),
        // The file's stamp, so the next sync does not take the notebook for
        // a change made here and upload it again under a new one.
        updatedAt: item.stamp > 0 ? item.stamp : undefined,
        // With the notebook, so that a crash cannot keep one without the other.
        recordWith: async (notebook) => {
          records.files[notebook.id] = item.fileId;
          records.files[item.nbId] = item.fileId;
          records.seen[item.nbId] = item.stamp;
          // The notebook as it is here now is the one in step with Drive.
          ({ stamp: records.localStamps[notebook.id], mark: records.localMarks[notebook.id] } =
            await computeChangeState(notebook.id, notebook.updatedAt));
          records.titles[notebook.id] = notebook.title;
          delete records.uploadedOver[notebook.id];
          delete records.skipped[item.nbId];
          delete records.needs[item.nbId];
          await writeSyncRecords(folderId, records);
        },
      });
      if (restored) {
        added += 1;
        continue;
      }
      const existing = skipped.existingId;
      if (skipped.identical && existing && !Object.hasOwn(records.files, existing) && !Object.hasOwn(records.alias, existing)) {
        records.alias[existing] = item.nbId;
        // Seen at this stamp: otherwise the next sync would bring in, as an
        // extra copy, the very notebook the user just declined.
        records.seen[existing] = item.stamp;
        await noteInStep(records, existing);
        await writeSyncRecords(folderId, records);
      }
      skippedCount += 1;
    }
    guard();
    onProgress?.(items.length, items.length);
    return { added, skipped: skippedCount };
  });
}

// Notebooks that are in the Drive folder but not on this computer, and
// bringing chosen ones back.
import { restoreBackup } from '../data/backup';
import { askNameClash, createClashMemo } from '../data/nameClash';
import { computeChangeStamp } from '../data/notebooks';
import { DRIVE_FILE_SUFFIX } from './constants';
import { downloadDriveFile } from './driveFiles';
import { scanDriveFolder } from './driveFolderScan';
import { storedChangeStamp, waitForDriveSync } from './driveSync';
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

/// The folder's notebooks that no notebook here holds, the trash included,
/// and that no notebook here syncs into; sorted by title.
export async function listDriveOnlyNotebooks(): Promise<DriveOnlyNotebook[]> {
  const { files, local } = await scanDriveFolder(connectionGuard());
  const aliasTargets = new Set(Object.values(readSyncRecords().alias));
  const found: DriveOnlyNotebook[] = [];
  for (const file of files) {
    const nbId = driveFileNotebookId(file);
    if (nbId === '' || local.has(nbId) || aliasTargets.has(nbId)) continue;
    found.push({ fileId: file.id, nbId, title: driveFileTitle(file), stamp: driveFileStamp(file) });
  }
  const byTitle = new Intl.Collator();
  return found.sort((a, b) => byTitle.compare(a.title, b.title));
}

/// Restores the chosen Drive notebooks here, keeping their ids when free and
/// asking about every title clash. Nothing in Drive changes.
export async function bringBackFromDrive(
  items: DriveOnlyNotebook[],
  onProgress?: (done: number, total: number) => void,
): Promise<{ added: number; skipped: number }> {
  const guard = connectionGuard();
  // Outside the turn: a run waited for inside it would queue behind this one.
  await waitForDriveSync();
  return inDriveTurn(async () => {
    const records = readSyncRecords();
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
      });
      if (restored) {
        records.files[restored.id] = item.fileId;
        records.files[item.nbId] = item.fileId;
        records.seen[item.nbId] = item.stamp;
        // The notebook as it is here now is the one in step with Drive.
        records.localStamps[restored.id] = await computeChangeStamp(restored.id, restored.updatedAt);
        records.titles[restored.id] = restored.title;
        delete records.skipped[item.nbId];
        delete records.needs[item.nbId];
        added += 1;
        continue;
      }
      const existing = skipped.existingId;
      if (skipped.identical && existing && !Object.hasOwn(records.files, existing) && !Object.hasOwn(records.alias, existing)) {
        records.alias[existing] = item.nbId;
        // Seen at this stamp: otherwise the next sync would bring in, as an
        // extra copy, the very notebook the user just declined.
        records.seen[existing] = item.stamp;
        const here = await storedChangeStamp(existing);
        if (here !== undefined) records.localStamps[existing] = here;
      }
      skippedCount += 1;
    }
    onProgress?.(items.length, items.length);
    writeSyncRecords(records, ['files', 'seen', 'skipped', 'needs', 'alias', 'localStamps', 'titles'], guard);
    return { added, skipped: skippedCount };
  });
}

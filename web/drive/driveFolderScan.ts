// What the recovery operations start from: the application folder's files
// and the notebooks here, read once any sync run in flight is over.
import { db } from '../data/db';
import type { DriveFile } from './driveFiles';
import { ensureDriveFolder, listDriveFolder } from './driveFiles';
import { waitForDriveSync } from './driveSync';
import type { ConnectionGuard } from './syncRecords';

export interface FolderScan {
  folderId: string;
  files: DriveFile[];
  /** The ids of every notebook here, the trash included. */
  local: Set<string>;
}

export async function scanDriveFolder(guard: ConnectionGuard): Promise<FolderScan> {
  await waitForDriveSync();
  guard();
  const folderId = await ensureDriveFolder();
  guard();
  const files = await listDriveFolder(folderId);
  return { folderId, files, local: new Set(await db.notebooks.toCollection().primaryKeys()) };
}

// The home screen's commands that run without a dialog of their own: backing
// up, restoring backup files, desktop shortcuts and the Drive sync after
// deleting for good. Each answers the banner message it calls for.

import { buildBackup, restoreBackup } from '../../data/backup';
import { BACKUP_TOO_LARGE, UNSUPPORTED_BACKUP_VERSION } from '../../data/constants';
import { isStorageFailure } from '../../data/db';
import { isDeleteFromDriveOn } from '../../data/notebooks';
import { isDriveConnected } from '../../drive/driveAuth';
import { syncDrive } from '../../drive/driveSync';
import { askNameClash, createClashMemo } from '../../data/nameClash';
import type { Notebook } from '../../data/types';
import { errorMessage } from '../../platform/errors';
import { invoke } from '../../platform/host';
import { saveFilesToFolder } from '../../print/saveFile';
import { BACKUP_EXTENSION, COMMAND_TEXTS, UNTITLED_BACKUP_NAME } from './constants';
import { restoreReport, type RestoreRefusal, type RestoreReport } from './restoreMessage';

export interface BannerNote {
  kind: 'note' | 'error';
  text: string;
}

/**
 * Backs up each notebook into one folder the user picks; null when nothing
 * is to be said (no notebooks, or the folder choice was cancelled).
 */
export async function backUpNotebooks(notebooks: readonly Notebook[]): Promise<BannerNote | null> {
  if (notebooks.length === 0) return null;
  try {
    const files = [];
    for (const nb of notebooks) {
      files.push({ name: (nb.title || UNTITLED_BACKUP_NAME) + BACKUP_EXTENSION, blob: await buildBackup(nb.id) });
    }
    const written = await saveFilesToFolder(files);
    return written > 0 ? { kind: 'note', text: COMMAND_TEXTS.backedUp(written) } : null;
  } catch (error) {
    return { kind: 'error', text: errorMessage(error, COMMAND_TEXTS.backupFailed) };
  }
}

const DIARY_ENDING = /\.diary$/i;

/**
 * Restores the files one after the other, asking about each title clash
 * (one remembered answer per batch); one file's failure never stops the rest.
 */
export async function restoreBackupFiles(files: readonly File[]): Promise<RestoreReport> {
  const memo = createClashMemo();
  const restored: Notebook[] = [];
  const skipped: string[] = [];
  const failed: string[] = [];
  const refused: { name: string; reason: RestoreRefusal }[] = [];
  for (const [i, file] of files.entries()) {
    const remaining = files.length - i - 1;
    try {
      const notebook = await restoreBackup(file, { clash: (info) => askNameClash({ ...info, remaining }, memo) });
      if (notebook) restored.push(notebook);
      else skipped.push(file.name.replace(DIARY_ENDING, ''));
    } catch (error) {
      const reason = refusalOf(error);
      if (reason) refused.push({ name: file.name, reason });
      else failed.push(file.name);
    }
  }
  return restoreReport({ chosen: files.length, restored, skipped, failed, refused });
}

/** Why restore refused a file that is a backup; null when it is none. */
function refusalOf(error: unknown): RestoreRefusal | null {
  const message = error instanceof Error ? error.message : '';
  if (message === UNSUPPORTED_BACKUP_VERSION) return 'version';
  if (message === BACKUP_TOO_LARGE) return 'tooLarge';
  return isStorageFailure(error) ? 'storage' : null;
}

/** Puts a shortcut that opens the notebook on the user's Desktop. */
export async function createDesktopShortcut(id: string, title: string): Promise<BannerNote> {
  try {
    await invoke('create_shortcut', { id, title });
    return { kind: 'note', text: COMMAND_TEXTS.shortcutAdded(title) };
  } catch (error) {
    return { kind: 'error', text: errorMessage(error, COMMAND_TEXTS.shortcutFailed) };
  }
}

/**
 * After deleting for good: when the Drive copies are to go too, a background
 * sync takes them to the Drive trash at once rather than at the next timed
 * run. Its failure shows in the Drive dialog; the queue keeps the ids.
 */
export function removeDriveCopiesSoon(): void {
  if (isDeleteFromDriveOn() && isDriveConnected()) syncDrive().catch(() => undefined);
}

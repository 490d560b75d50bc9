// Installing an update: safety copies of every notebook, then the host's
// download, check and install, then a restart.
import { updateBackupName } from '../data/folder/folderNames';
import { errorMessage } from '../platform/errors';
import { invoke } from '../platform/host';
import { APP_VERSION } from '../platform/appInfo';
import { cancelUpdateDownload, downloadAndInstallUpdate, restart } from '../platform/shellServices';
import { NOTES_MAX_CHARS, UPDATE_TEXTS as T } from './constants';

export type UpdateStage = 'backup' | 'install' | 'restart';

export interface UpdateProgress {
  step: 'backup' | 'download' | 'install' | 'restart';
  /** 0 to 100 while downloading with a known length, else null. */
  percent: number | null;
}

/** A failure of the update, with the stage where it happened. */
export class UpdateError extends Error {
  constructor(
    readonly stage: UpdateStage,
    readonly detail: string,
  ) {
    super(detail || T.stopped(stage));
    this.name = 'UpdateError';
  }
}

const two = (n: number) => String(n).padStart(2, '0');

/**
 * The run folder's name: local date and time, then the running version,
 * e.g. 20260314T091502-from-1.0.9.
 */
export function safetyCopyStamp(now = new Date()): string {
  const date = `${String(now.getFullYear()).padStart(4, '0')}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  const time = `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `${date}T${time}-from-${APP_VERSION}`;
}

let runStamp: string | null = null;

/**
 * The run folder of this run of the app: a retry writes its copies over
 * the ones it already wrote, instead of a new run that would push the
 * copies of earlier updates out of the few that are kept.
 */
export function runSafetyCopyStamp(): string {
  runStamp ??= safetyCopyStamp();
  return runStamp;
}

/**
 * A `.diary` copy of every notebook, the trash included, one after the
 * other into the run's folder; the first failure rejects.
 */
export async function writeSafetyCopies(): Promise<void> {
  const [{ db }, { buildBackup }] = await Promise.all([import('../data/db'), import('../data/backup')]);
  const stamp = runSafetyCopyStamp();
  const ids = (await db.notebooks.toCollection().primaryKeys()) as string[];
  for (const id of ids) {
    const notebook = await db.notebooks.get(id);
    if (!notebook) continue;
    const bytes = new Uint8Array(await (await buildBackup(id)).arrayBuffer());
    // invoke percent-encodes header values itself.
    await invoke('write_update_backup', bytes, {
      headers: { 'x-stamp': stamp, 'x-name': updateBackupName(notebook.title, id) },
    });
  }
}

export async function relaunchApp(): Promise<void> {
  try {
    await restart();
  } catch (error) {
    throw new UpdateError('restart', errorMessage(error, ''));
  }
}

export async function installUpdate(update: number, onProgress: (progress: UpdateProgress) => void): Promise<void> {
  onProgress({ step: 'backup', percent: null });
  try {
    await writeSafetyCopies();
  } catch (error) {
    throw new UpdateError('backup', errorMessage(error, ''));
  }
  onProgress({ step: 'download', percent: null });
  let total = 0;
  let received = 0;
  try {
    await downloadAndInstallUpdate(update, (event) => {
      if (event.event === 'Started') {
        total = event.contentLength ?? 0;
      } else if (event.event === 'Progress') {
        received += event.chunkLength;
        const percent = total > 0 ? Math.min(100, Math.round((received / total) * 100)) : null;
        onProgress({ step: 'download', percent });
      } else {
        onProgress({ step: 'install', percent: null });
      }
    });
  } catch (error) {
    throw new UpdateError('install', errorMessage(error, ''));
  }
  onProgress({ step: 'install', percent: null });
  await relaunchApp();
}

/**
 * Stops the download of an installation under way; true when it was
 * stopped (the installation then fails at its download, and nothing was
 * changed), false when it had gone past the download.
 */
export async function cancelDownload(): Promise<boolean> {
  try {
    return await cancelUpdateDownload();
  } catch {
    return false;
  }
}

export function updateProgressText(progress: UpdateProgress): string {
  switch (progress.step) {
    case 'backup':
      return T.backupStep;
    case 'download':
      return progress.percent === null ? T.downloadStep : `${T.downloadStep} ${progress.percent}%`;
    case 'restart':
      return T.restartStep;
    case 'install':
      return T.installStep;
  }
}

// A folder the program cannot be changed in: read-only, or one the user may
// not write (retrying never helps there either).
const UNCHANGEABLE_PLACE = /read-only file system|os error (?:30|13)\)/i;

export function updateErrorText(failure: unknown): string {
  const stage = failure instanceof UpdateError ? failure.stage : 'install';
  const detail = failure instanceof UpdateError ? failure.detail : errorMessage(failure, '');
  const suffix = detail ? T.details + detail : '';
  if (stage === 'restart') return T.restartFailed + suffix;
  if (stage === 'backup') return T.backupFailed + suffix;
  if (UNCHANGEABLE_PLACE.test(detail)) return T.readOnly + suffix;
  return T.failed + suffix;
}

/**
 * The release notes as shown: their first characters, never half a
 * surrogate pair.
 */
export function cutNotes(notes: string): string {
  if (notes.length <= NOTES_MAX_CHARS) return notes;
  const last = notes.charCodeAt(NOTES_MAX_CHARS - 1);
  const end = last >= 0xd800 && last <= 0xdbff ? NOTES_MAX_CHARS - 1 : NOTES_MAX_CHARS;
  return notes.slice(0, end);
}

// Saving what the app makes (backups, PDFs) as files on the user's computer:
// through the host's dialogs and `write_file_at` in the desktop app, as
// downloads in a plain browser.

import { isDesktopApp } from '../platform/appInfo';
import { errorMessage } from '../platform/errors';
import { invoke, type HostBody } from '../platform/host';
import { openDialog, saveDialog } from '../platform/shellServices';
import { folderPathSeparator } from '../data/folder/folderNames';
import { BACKUP_FOLDER_DIALOG_TITLE, DOWNLOAD_URL_LIFETIME_MS, SAVE_DIALOG_FAILED } from './constants';
import { fitFileName, replaceForbidden, safeFileName, splitExtension } from './fileNames';

export interface FileToSave {
  /** A file name ending in ".diary". */
  name: string;
  blob: Blob;
}

/**
 * What a saved file holds: a blob, its bytes in pieces written one after
 * another, or (in the desktop app) bytes already handed to the host.
 */
export type FileBody = Blob | readonly Uint8Array[] | HostBody;

const isHostBody = (body: FileBody): body is HostBody => !(body instanceof Blob) && !Array.isArray(body);

async function writeFileAt(path: string, body: FileBody): Promise<void> {
  // The transport percent-encodes headers itself: the path goes as it is.
  const headers = { 'x-path': path };
  if (isHostBody(body)) {
    await body.invoke('write_file_at', { headers });
    return;
  }
  const bytes = body instanceof Blob ? new Uint8Array(await body.arrayBuffer()) : body;
  await invoke('write_file_at', bytes, { headers });
}

function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

/**
 * Saves one file where the user chooses; false when the dialog was
 * cancelled. A refused write rejects with the host's message.
 */
export async function saveFile(body: FileBody, suggestedName: string, extension: string): Promise<boolean> {
  const name = safeFileName(suggestedName);
  if (!isDesktopApp && !isHostBody(body)) {
    download(body instanceof Blob ? body : new Blob([...body] as BlobPart[]), name);
    return true;
  }
  let path: string | null;
  try {
    path = await saveDialog({ defaultPath: name, filters: [{ name: extension, extensions: [extension] }] });
  } catch (error) {
    if (isHostBody(body)) body.discard();
    throw new Error(SAVE_DIALOG_FAILED + errorMessage(error, String(error)));
  }
  if (!path) {
    if (isHostBody(body)) body.discard();
    return false;
  }
  await writeFileAt(path, body);
  return true;
}

/** The batch's names, each unique in the batch: "Trip.diary", "Trip (2).diary"… */
export function batchFileNames(names: readonly string[]): string[] {
  const used = new Set<string>();
  return names.map((given) => {
    const { base, extension } = splitExtension(replaceForbidden(given));
    let name = fitFileName(base, extension);
    for (let n = 2; used.has(name); n += 1) name = fitFileName(base, ` (${n})${extension}`);
    used.add(name);
    return name;
  });
}

/**
 * Writes every file into one folder the user picks, one after the other;
 * gives how many were handled (0 when the choice was cancelled). A failed
 * write rejects with its message; the files before it stay.
 */
export async function saveFilesToFolder(files: readonly FileToSave[]): Promise<number> {
  if (!isDesktopApp) {
    for (const file of files) await saveFile(file.blob, file.name, 'diary');
    return files.length;
  }
  const folder = await openDialog({ directory: true, title: BACKUP_FOLDER_DIALOG_TITLE });
  if (typeof folder !== 'string' || folder === '') return 0;
  const separator = folderPathSeparator(folder);
  const names = batchFileNames(files.map((file) => file.name));
  for (const [i, file] of files.entries()) await writeFileAt(folder + separator + names[i], file.blob);
  return files.length;
}

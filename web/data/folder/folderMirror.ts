// The notebooks-folder mirror: one `.diary` file per notebook in a folder the
// user chose, kept up to date a few seconds after each change, and foreign
// `.diary` files found there taken in as new notebooks.

import { isDesktopApp } from '../../shell/appInfo';
import { invoke } from '../../shell/host';
import { openDialog } from '../../shell/shellServices';
import { errorMessage } from '../../shell/errors';
import { buildBackup, restoreBackup } from '../backup';
import { db } from '../db';
import { computeChangeStamp } from '../notebooks';
import type { Notebook } from '../types';
import {
  FOLDER_KEYS,
  FOLDER_PASS_DELAY_MS,
  FOLDER_START_PASS_DELAY_MS,
  FOLDER_TEXTS,
} from './constants';
import { notebookHeldInFile, type HeldFile } from './fileHolder';
import { fileNameFitsTitle, folderPathSeparator, freshFolderFileName } from './folderNames';
import {
  bookkeepingStart,
  notebooksFolderPath,
  openedFolder,
  readBookmark,
  readManifest,
  removeKey,
  setFolderProblem,
  setOpenedFolder,
  startBookkeepingAfresh,
  storeManifest,
  writeKey,
  type FolderManifest,
} from './folderState';

export { FOLDER_PROBLEM_EVENT } from './constants';
export { folderProblem, notebooksFolderPath } from './folderState';

/// What one pass did.
export interface MirrorResult {
  written: number;
  /// Titles of the notebooks taken in, in the order taken.
  added: string[];
  /// Names of foreign files that could not be read or restored.
  skipped: string[];
  /// Titles of the notebooks whose file was not written.
  failed: string[];
}

/// A folder that can no longer be opened; its message is shown as it stands.
export class FolderAccessError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'FolderAccessError';
  }
}

/// [file name, modified second] as `list_diaries` gives them.
type DiaryListing = [string, number][];

interface BookmarkOpenResult {
  path: string;
  refreshedBookmark: string | null;
}

let runningPass: Promise<MirrorResult> | null = null;
let queuedPass: Promise<MirrorResult> | null = null;
let passTimer: ReturnType<typeof setTimeout> | undefined;
let hooksInstalled = false;

function emptyResult(): MirrorResult {
  return { written: 0, added: [], skipped: [], failed: [] };
}

function errorDetail(error: unknown): string {
  const text = errorMessage(error, '');
  return text ? ` (${text})` : '';
}

/// The problem sentence for a failed pass.
export function folderProblemText(error: unknown): string {
  if (error instanceof FolderAccessError) return error.message;
  return FOLDER_TEXTS.unreachable + errorDetail(error);
}

async function createFolderBookmark(path: string): Promise<void> {
  if (!path) return;
  try {
    const data = await invoke<string>('folder_bookmark_create', { path });
    if (data) {
      writeKey(FOLDER_KEYS.bookmark, JSON.stringify({ forPath: path, data }));
      setOpenedFolder(path);
    } else {
      removeKey(FOLDER_KEYS.bookmark);
      setOpenedFolder(null);
    }
  } catch (error) {
    removeKey(FOLDER_KEYS.bookmark);
    setOpenedFolder(null);
    throw error;
  }
}

async function openFolderBookmark(): Promise<void> {
  const folder = notebooksFolderPath();
  if (!folder || folder === openedFolder()) return;
  const bookmark = readBookmark();
  if (!bookmark || bookmark.forPath !== folder) return;
  let answer: BookmarkOpenResult | null;
  try {
    answer = await invoke<BookmarkOpenResult | null>('folder_bookmark_open', { bookmark: bookmark.data });
  } catch (error) {
    throw new FolderAccessError(FOLDER_TEXTS.bookmarkExpired + errorDetail(error));
  }
  if (!answer) return;
  const moved = answer.path !== folder;
  if (moved) writeKey(FOLDER_KEYS.path, answer.path);
  if (answer.refreshedBookmark || moved)
    writeKey(FOLDER_KEYS.bookmark, JSON.stringify({ forPath: answer.path, data: answer.refreshedBookmark ?? bookmark.data }));
  setOpenedFolder(answer.path);
}

/// Asks the user for a folder: its path, or "" when they cancelled.
export async function chooseNotebooksFolder(): Promise<string> {
  if (!isDesktopApp) throw new Error(FOLDER_TEXTS.desktopOnly);
  const chosen = await openDialog({ title: FOLDER_TEXTS.dialogTitle, directory: true, multiple: false });
  const path = typeof chosen === 'string' ? chosen : '';
  if (path) await createFolderBookmark(path);
  return path;
}

/// Sets the folder, or stops using it with "". Another folder, or stopping,
/// starts the bookkeeping afresh; every file stays where it is.
export function setNotebooksFolder(path: string): void {
  const same = path !== '' && path === notebooksFolderPath();
  try {
    if (path) {
      writeKey(FOLDER_KEYS.path, path);
    } else {
      removeKey(FOLDER_KEYS.path);
      removeKey(FOLDER_KEYS.bookmark);
      setOpenedFolder(null);
    }
  } catch {
    // Ignored: the folder then simply stays unset.
  }
  setFolderProblem('');
  if (!same) startBookkeepingAfresh();
}

async function writeFolderFile(folder: string, fileName: string, blob: Blob): Promise<void> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  await invoke('write_file_at', bytes, { headers: { 'x-path': folder + folderPathSeparator(folder) + fileName } });
}

/// One pass over the folder.
export async function runFolderPass(): Promise<MirrorResult> {
  const result = emptyResult();
  if (!isDesktopApp) return result;
  await openFolderBookmark();
  const folder = notebooksFolderPath();
  if (!folder) return result;

  const manifest = readManifest();
  const start = bookkeepingStart();
  // A folder chosen or stopped meanwhile has bookkeeping of its own.
  const storeIfSameFolder = (kept: FolderManifest) => {
    if (bookkeepingStart() === start) storeManifest(kept);
  };
  const firstListing = await invoke<DiaryListing>('list_diaries', { dir: folder });
  const listed = new Map<string, { name: string; second: number }>();
  for (const [name, second] of firstListing) listed.set(name.toLowerCase(), { name, second });
  const ownNames = new Set(Object.values(manifest.files).map((entry) => entry.name.toLowerCase()));

  try {
    const held = await takeInForeignFiles(folder, firstListing, ownNames, manifest, result);
    const writtenNames = await writeChangedNotebooks(folder, listed, ownNames, held, manifest, result);

    const secondListing = await invoke<DiaryListing>('list_diaries', { dir: folder });
    const seen: Record<string, number> = {};
    for (const [name, second] of secondListing) {
      const lower = name.toLowerCase();
      if (writtenNames.has(lower) || listed.get(lower)?.second === second) seen[name] = second;
    }
    storeIfSameFolder({ files: manifest.files, seen });
  } catch (error) {
    // Keep what this pass did write and take in, or the next pass would write
    // those files again under fresh names and take those files in again.
    storeIfSameFolder({ files: manifest.files, seen: readManifest().seen });
    throw error;
  }
  return result;
}

/// Takes in the files of notebooks not held here; gives, by notebook id, the
/// files read that hold notebooks that are.
async function takeInForeignFiles(
  folder: string,
  listing: DiaryListing,
  ownNames: ReadonlySet<string>,
  manifest: FolderManifest,
  result: MirrorResult,
): Promise<Map<string, HeldFile[]>> {
  const held = new Map<string, HeldFile[]>();
  for (const [name, second] of listing) {
    if (ownNames.has(name.toLowerCase())) continue;
    if (Object.hasOwn(manifest.seen, name) && manifest.seen[name] === second) continue;
    let restored: Notebook | null;
    try {
      const text = await invoke<string>('read_diary', { dir: folder, name });
      const holder = await notebookHeldInFile(text, manifest.files, held);
      if (holder) {
        held.set(holder.id, [...(held.get(holder.id) ?? []), { name, stamp: holder.stamp }]);
        continue;
      }
      restored = await restoreBackup(new File([text], name, { type: 'application/json' }), {
        preserveId: true,
        info: { renamed: false },
      });
    } catch {
      result.skipped.push(name);
      continue;
    }
    if (!restored) continue;
    // Recorded before the stamp is read, so that a failing read cannot make the
    // file be taken in twice.
    manifest.files[restored.id] = { name, stamp: restored.updatedAt };
    result.added.push(restored.title);
    manifest.files[restored.id].stamp = await computeChangeStamp(restored.id, restored.updatedAt);
  }
  return held;
}

async function writeChangedNotebooks(
  folder: string,
  listed: ReadonlyMap<string, { name: string; second: number }>,
  ownNames: ReadonlySet<string>,
  held: ReadonlyMap<string, HeldFile[]>,
  manifest: FolderManifest,
  result: MirrorResult,
): Promise<Set<string>> {
  const taken = new Set([...listed.keys(), ...ownNames]);
  const writtenNames = new Set<string>();
  const notebooks = await db.notebooks.toArray();
  for (const notebook of notebooks) {
    const entry = Object.hasOwn(manifest.files, notebook.id) ? manifest.files[notebook.id] : undefined;
    const listedEntry = entry && listed.has(entry.name.toLowerCase()) ? entry : undefined;
    // Files read in this pass that hold the notebook are its files as much as
    // the recorded one: a killed pass may have written or taken them in
    // without its record reaching the disk.
    const heldFiles = held.get(notebook.id) ?? [];
    if (notebook.deletedAt !== undefined) {
      // Not written from the trash, but known by its file when it comes back.
      if (!listedEntry && heldFiles.length > 0) manifest.files[notebook.id] = { ...heldFiles[0] };
      continue;
    }
    const stamp = await computeChangeStamp(notebook.id, notebook.updatedAt);
    if (listedEntry && listedEntry.stamp >= stamp) continue;

    const files = [...(listedEntry ? [listedEntry] : []), ...heldFiles];
    const kept =
      files.find((file) => fileNameFitsTitle(file.name, notebook.title)) ?? (listedEntry ? undefined : files[0]);
    let name: string;
    if (kept) {
      name = kept.name;
    } else {
      name = freshFolderFileName(notebook.title, taken);
      taken.add(name.toLowerCase());
    }
    if (!kept || kept.stamp < stamp) {
      try {
        await writeFolderFile(folder, name, await buildBackup(notebook.id));
      } catch {
        result.failed.push(notebook.title);
        continue;
      }
      writtenNames.add(name.toLowerCase());
      result.written += 1;
    }
    for (const file of files) {
      if (file.name !== name) await invoke('remove_diary', { dir: folder, name: file.name }).catch(() => undefined);
    }
    manifest.files[notebook.id] = { name, stamp };
  }
  return writtenNames;
}

/// Runs a pass, or joins the one re-run queued behind the running pass.
export function syncNotebooksFolder(): Promise<MirrorResult> {
  if (runningPass) {
    queuedPass ??= runningPass
      .then(
        () => undefined,
        () => undefined,
      )
      .then(() => {
        queuedPass = null;
        return syncNotebooksFolder();
      });
    return queuedPass;
  }
  const pass = runFolderPass().then(
    (result) => {
      setFolderProblem('');
      return result;
    },
    (error: unknown) => {
      setFolderProblem(folderProblemText(error));
      throw error;
    },
  );
  runningPass = pass.finally(() => {
    runningPass = null;
  });
  return runningPass;
}

/// (Re)arms the pass 6 s from now, when a folder is set.
export function scheduleFolderPass(): void {
  if (!notebooksFolderPath()) return;
  clearTimeout(passTimer);
  passTimer = setTimeout(() => {
    passTimer = undefined;
    syncNotebooksFolder().catch(() => undefined);
  }, FOLDER_PASS_DELAY_MS);
}

/// Once per run, in the desktop host: every successful store write re-arms the pass.
export function startFolderAutoSync(): void {
  if (hooksInstalled || !isDesktopApp) return;
  hooksInstalled = true;
  const onSuccess = function (this: { onsuccess?: ((...args: never[]) => void) | null }) {
    this.onsuccess = scheduleFolderPass;
  };
  db.pages.hook('creating', onSuccess);
  db.pages.hook('updating', onSuccess);
  db.pages.hook('deleting', onSuccess);
  db.notebooks.hook('creating', onSuccess);
  db.notebooks.hook('updating', onSuccess);
  scheduleFolderPass();
}

/// The root's start: the store hooks, and a pass 4 s after start when a folder
/// is set. Gives the clean-up that clears the timer (the hooks stay).
export function startFolderMirror(): () => void {
  if (!isDesktopApp) return () => undefined;
  startFolderAutoSync();
  const timer = setTimeout(() => {
    if (notebooksFolderPath()) syncNotebooksFolder().catch(() => undefined);
  }, FOLDER_START_PASS_DELAY_MS);
  return () => clearTimeout(timer);
}

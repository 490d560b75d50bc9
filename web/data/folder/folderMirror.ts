// The notebooks-folder mirror: one `.diary` file per notebook in a folder the
// user chose, kept up to date a few seconds after each change, and foreign
// `.diary` files found there taken in as new notebooks.

import { isDesktopApp } from '../../platform/appInfo';
import { invoke } from '../../platform/host';
import { openDialog } from '../../platform/shellServices';
import { errorMessage } from '../../platform/errors';
import { buildBackup, restoreBackup } from '../backup';
import { db } from '../db';
import { computeChangeState } from '../notebooks';
import type { Notebook } from '../types';
import {
  FOLDER_PASS_DELAY_MS,
  FOLDER_START_PASS_DELAY_MS,
  FOLDER_TEXTS,
  MAX_FOLDER_FILE_BYTES,
} from './constants';
import { notebookIdInFile } from './notebookIdInFile';
import { fileNameFitsTitle, folderPathSeparator, freshFolderFileName } from './folderNames';
import {
  bookkeepingStart,
  FolderChangedError,
  folderRecordsSettled,
  notebooksFolderPath,
  openedFolder,
  readBookmark,
  readManifest,
  recordFolderChoice,
  recordMovedFolder,
  setFolderProblem,
  setOpenedFolder,
  storeBookmark,
  storeEntry,
  storeSeen,
  type FolderManifest,
  type FolderManifestEntry,
} from './folderState';

export { FOLDER_PROBLEM_EVENT } from './constants';
export { folderProblem, folderRecordsSettled, loadFolderRecords, notebooksFolderPath } from './folderState';

/** What one pass did. */
export interface MirrorResult {
  written: number;
  /** Titles of the notebooks taken in, in the order taken. */
  added: string[];
  /** Names of foreign files that could not be read or restored. */
  skipped: string[];
  /** Titles of the notebooks whose file was not written. */
  failed: string[];
  /** Those of `failed` whose file would be too large to read back; present
   *  only when there are any. */
  tooLarge?: string[];
}

/** A folder that can no longer be opened; its message is shown as it stands. */
export class FolderAccessError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'FolderAccessError';
  }
}

/** [file name, modified second] as `list_diaries` gives them. */
type DiaryListing = [string, number][];
/** The first listing of a pass by lower-case name. */
type ListedFiles = ReadonlyMap<string, { name: string; second: number }>;

interface BookmarkOpenResult {
  path: string;
  refreshedBookmark: string | null;
}

let runningPass: Promise<MirrorResult> | null = null;
let queuedPass: Promise<MirrorResult> | null = null;
let passTimer: ReturnType<typeof setTimeout> | undefined;
let hooksInstalled = false;
/** Notebook id → the change stamp at which its backup was too large: it is
 *  not built again until it changes. */
const tooLargeAt = new Map<string, number>();

function emptyResult(): MirrorResult {
  return { written: 0, added: [], skipped: [], failed: [] };
}

function errorDetail(error: unknown): string {
  const text = errorMessage(error, '');
  return text ? ` (${text})` : '';
}

const lower = (name: string) => name.toLowerCase();

/** The problem sentence for a failed pass. */
export function folderProblemText(error: unknown): string {
  if (error instanceof FolderAccessError) return error.message;
  return FOLDER_TEXTS.unreachable + errorDetail(error);
}

async function createFolderBookmark(path: string): Promise<void> {
  if (!path) return;
  try {
    const data = await invoke('folder_bookmark_create', { path });
    if (data) {
      await storeBookmark({ forPath: path, data });
      setOpenedFolder(path);
    } else {
      await storeBookmark(null);
      setOpenedFolder(null);
    }
  } catch (error) {
    await storeBookmark(null).catch(() => undefined);
    setOpenedFolder(null);
    throw error;
  }
}

async function openFolderBookmark(): Promise<void> {
  const folder = notebooksFolderPath();
  if (!folder || folder === openedFolder()) return;
  const bookmark = await readBookmark().catch(() => null);
  if (!bookmark || bookmark.forPath !== folder) return;
  let answer: BookmarkOpenResult | null;
  try {
    answer = await invoke('folder_bookmark_open', { bookmark: bookmark.data });
  } catch (error) {
    throw new FolderAccessError(FOLDER_TEXTS.bookmarkExpired + errorDetail(error));
  }
  if (!answer) return;
  const moved = answer.path !== folder;
  if (moved) await recordMovedFolder(answer.path);
  if (answer.refreshedBookmark || moved)
    await storeBookmark({ forPath: answer.path, data: answer.refreshedBookmark ?? bookmark.data });
  setOpenedFolder(answer.path);
}

/** Asks the user for a folder: its path, or "" when they cancelled. */
export async function chooseNotebooksFolder(): Promise<string> {
  if (!isDesktopApp) throw new Error(FOLDER_TEXTS.desktopOnly);
  const chosen = await openDialog({ title: FOLDER_TEXTS.dialogTitle, directory: true, multiple: false });
  const path = typeof chosen === 'string' ? chosen : '';
  if (path) await createFolderBookmark(path);
  return path;
}

/** Sets the folder, or stops using it with "". Another folder, or stopping,
 *  starts the bookkeeping afresh; every file stays where it is. Settles once
 *  the choice is stored (a failure to store it is ignored: the folder then
 *  stays as it was after a restart). */
export function setNotebooksFolder(path: string): Promise<void> {
  const recorded = recordFolderChoice(path).catch(() => undefined);
  setFolderProblem('');
  return recorded;
}

async function writeFolderFile(folder: string, fileName: string, blob: Blob): Promise<void> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  await invoke('write_file_at', bytes, { headers: { 'x-path': folder + folderPathSeparator(folder) + fileName } });
}

/** One pass over the folder. */
export async function runFolderPass(): Promise<MirrorResult> {
  const result = emptyResult();
  if (!isDesktopApp) return result;
  await folderRecordsSettled();
  await openFolderBookmark();
  const folder = notebooksFolderPath();
  if (!folder) return result;

  // Every record of this pass is stored only while this folder's bookkeeping
  // is the one that is current (see `storeEntry`).
  const start = bookkeepingStart();
  const manifest = await readManifest();
  const firstListing = await invoke('list_diaries', { dir: folder });
  const listed = new Map<string, { name: string; second: number }>();
  for (const [name, second] of firstListing) listed.set(lower(name), { name, second });

  try {
    const disowned = await takeInForeignFiles(folder, firstListing, manifest, start, result);
    const writtenNames = await writeChangedNotebooks(folder, listed, disowned, manifest, start, result);

    const secondListing = await invoke('list_diaries', { dir: folder });
    const seen: Record<string, number> = {};
    for (const [name, second] of secondListing) {
      if (writtenNames.has(lower(name)) || listed.get(lower(name))?.second === second) seen[name] = second;
    }
    await storeSeen(seen, start);
  } catch (error) {
    // Another folder was chosen, or none: what this pass did here is no
    // concern of the new one.
    if (error instanceof FolderChangedError) return result;
    throw error;
  }
  return result;
}

/** Lower-case file name → the notebook whose entry names it, as its file or
 *  as an earlier file still to be removed. */
function ownersByName(files: Readonly<Record<string, FolderManifestEntry>>): Map<string, string> {
  const owners = new Map<string, string>();
  for (const [id, entry] of Object.entries(files)) {
    owners.set(lower(entry.name), id);
    for (const old of entry.old ?? []) owners.set(lower(old), id);
  }
  return owners;
}

/** Takes in the files of notebooks not held here; every other file is left
 *  alone. Gives the ids of the notebooks whose unconfirmed entry names a file
 *  that turned out not to hold them: not theirs to replace. */
async function takeInForeignFiles(
  folder: string,
  listing: DiaryListing,
  manifest: FolderManifest,
  start: number,
  result: MirrorResult,
): Promise<Set<string>> {
  const owners = ownersByName(manifest.files);
  const disowned = new Set<string>();
  for (const [name, second] of listing) {
    const ownerId = owners.get(lower(name));
    const owner = ownerId === undefined ? undefined : manifest.files[ownerId];
    // A file the mirror named just before writing it, when the app stopped
    // before it recorded the write: its own only if it holds its notebook.
    const unsureOf = owner?.unconfirmed && lower(owner.name) === lower(name) ? ownerId : undefined;
    if (owner && unsureOf === undefined) continue;
    if (unsureOf === undefined && Object.hasOwn(manifest.seen, name) && manifest.seen[name] === second) continue;
    let restored: Notebook | null;
    try {
      const text = await invoke('read_diary', { dir: folder, name });
      const id = notebookIdInFile(text);
      if (owner && unsureOf !== undefined) {
        if (id === unsureOf) {
          // Its write went through: the file is its own, to be written again
          // when the notebook is (its stamp is still the earlier one).
          const confirmed = withOld({ name: owner.name, stamp: owner.stamp, mark: owner.mark }, owner.old ?? []);
          await storeEntry(unsureOf, confirmed, start);
          manifest.files[unsureOf] = confirmed;
          continue;
        }
        disowned.add(unsureOf);
      }
      if (id !== null && (await db.notebooks.get(id)) !== undefined) continue;
      restored = await restoreBackup(new File([text], name, { type: 'application/json' }), {
        preserveId: true,
        info: { renamed: false },
        recordWith: async (notebook) => {
          const entry = { name, ...(await computeChangeState(notebook.id, notebook.updatedAt)) };
          await storeEntry(notebook.id, entry, start);
          manifest.files[notebook.id] = entry;
        },
      });
    } catch (error) {
      if (error instanceof FolderChangedError) throw error;
      if (unsureOf !== undefined) disowned.add(unsureOf);
      result.skipped.push(name);
      continue;
    }
    if (restored) result.added.push(restored.title);
  }
  return disowned;
}

/** Removes the earlier files of a notebook that are still there; gives the
 *  names whose removal failed, to be tried again. */
async function removeOldFiles(folder: string, names: readonly string[], listed: ListedFiles): Promise<string[]> {
  const left: string[] = [];
  for (const name of names) {
    const file = listed.get(lower(name));
    if (!file) continue;
    try {
      await invoke('remove_diary', { dir: folder, name: file.name });
    } catch {
      left.push(name);
    }
  }
  return left;
}

function withOld(entry: FolderManifestEntry, old: readonly string[]): FolderManifestEntry {
  return old.length > 0 ? { ...entry, old: [...old] } : entry;
}

async function writeChangedNotebooks(
  folder: string,
  listed: ListedFiles,
  disowned: ReadonlySet<string>,
  manifest: FolderManifest,
  start: number,
  result: MirrorResult,
): Promise<Set<string>> {
  // An entry's names stay taken even when their files are gone.
  const taken = new Set([...listed.keys(), ...ownersByName(manifest.files).keys()]);
  const writtenNames = new Set<string>();
  const notebooks = await db.notebooks.toArray();
  for (const notebook of notebooks) {
    // Not written from the trash; its file stays.
    if (notebook.deletedAt !== undefined) continue;
    const entry = Object.hasOwn(manifest.files, notebook.id) ? manifest.files[notebook.id] : undefined;
    const entryName = entry ? lower(entry.name) : '';
    const hasFile = entry !== undefined && listed.has(entryName) && !disowned.has(notebook.id);
    const { stamp, mark } = await computeChangeState(notebook.id, notebook.updatedAt);
    // Entries of earlier versions have no mark: their stamp alone tells.
    const unchanged = entry !== undefined && entry.stamp >= stamp && (entry.mark === undefined || entry.mark === mark);
    if (entry && hasFile && !entry.unconfirmed && unchanged) {
      if (entry.old) {
        const left = await removeOldFiles(folder, entry.old, listed);
        if (left.length < entry.old.length) {
          const tidied = withOld({ name: entry.name, stamp: entry.stamp, mark: entry.mark }, left);
          await storeEntry(notebook.id, tidied, start);
          manifest.files[notebook.id] = tidied;
        }
      }
      continue;
    }

    // A name recorded ahead of a write that never happened is still free.
    const keepsName =
      entry !== undefined &&
      (hasFile || (entry.unconfirmed === true && !listed.has(entryName))) &&
      fileNameFitsTitle(entry.name, notebook.title);
    let name: string;
    if (keepsName) {
      name = entry.name;
    } else {
      name = freshFolderFileName(notebook.title, taken);
      taken.add(lower(name));
    }
    const old = [...(entry?.old ?? [])];
    if (entry && hasFile && entry.name !== name) old.push(entry.name);

    let blob: Blob | undefined;
    try {
      if (tooLargeAt.get(notebook.id) !== stamp) blob = await buildBackup(notebook.id);
    } catch {
      result.failed.push(notebook.title);
      continue;
    }
    if (!blob || blob.size > MAX_FOLDER_FILE_BYTES) {
      tooLargeAt.set(notebook.id, stamp);
      result.failed.push(notebook.title);
      (result.tooLarge ??= []).push(notebook.title);
      continue;
    }
    tooLargeAt.delete(notebook.id);
    if (entry?.name !== name) {
      // Write-ahead: a stop between the write and its record finds the file
      // named as this notebook's, and writes that name again.
      const ahead = withOld({ name, stamp: entry?.stamp ?? 0, mark: entry?.mark, unconfirmed: true }, old);
      await storeEntry(notebook.id, ahead, start);
      manifest.files[notebook.id] = ahead;
    }
    try {
      await writeFolderFile(folder, name, blob);
    } catch {
      result.failed.push(notebook.title);
      continue;
    }
    writtenNames.add(lower(name));
    result.written += 1;
    const done = withOld({ name, stamp, mark }, await removeOldFiles(folder, old, listed));
    await storeEntry(notebook.id, done, start);
    manifest.files[notebook.id] = done;
  }
  return writtenNames;
}

/** Runs a pass, or joins the one re-run queued behind the running pass. */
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

/** (Re)arms the pass 6 s from now, when a folder is set. */
export function scheduleFolderPass(): void {
  if (!notebooksFolderPath()) return;
  clearTimeout(passTimer);
  passTimer = setTimeout(() => {
    passTimer = undefined;
    // A failed pass shows as the folder's problem and is tried again.
    syncNotebooksFolder().catch(() => undefined);
  }, FOLDER_PASS_DELAY_MS);
}

/** Once per run, in the desktop host: every successful store write re-arms the pass. */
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

/** The root's start: the store hooks, and a pass 4 s after start when a folder
 *  is set. Gives the clean-up that clears the timer (the hooks stay). */
export function startFolderMirror(): () => void {
  if (!isDesktopApp) return () => undefined;
  startFolderAutoSync();
  // The hooks' first call found no folder while the records were loading.
  void folderRecordsSettled().then(scheduleFolderPass);
  const timer = setTimeout(() => {
    // A failed pass shows as the folder's problem and is tried again.
    if (notebooksFolderPath()) syncNotebooksFolder().catch(() => undefined);
  }, FOLDER_START_PASS_DELAY_MS);
  return () => clearTimeout(timer);
}

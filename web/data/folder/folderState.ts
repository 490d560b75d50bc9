// What the mirror keeps: three local-storage keys and, in memory for this run,
// the problem text and the folder opened through a bookmark.

import { FOLDER_KEYS, FOLDER_PROBLEM_EVENT } from './constants';

export interface FolderManifestEntry {
  /// The file name of the notebook's file in the folder.
  name: string;
  /// The notebook's change stamp when that file was last written or taken in.
  stamp: number;
}

export interface FolderManifest {
  /// Notebook id → its file. Entries are replaced, never removed.
  files: Record<string, FolderManifestEntry>;
  /// File name as listed → its modification second at the end of the last pass.
  seen: Record<string, number>;
}

export interface FolderBookmark {
  forPath: string;
  data: string;
}

let problemText = '';
let openedPath: string | null = null;
let bookkeepingStarts = 0;

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/// Writes a key; throws when storage refuses (callers decide whether that matters).
export function writeKey(key: string, value: string): void {
  localStorage.setItem(key, value);
}

export function removeKey(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Unavailable storage holds nothing to remove.
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseKey(key: string): unknown {
  const text = readKey(key);
  if (!text) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/// The folder path, or "" when none is set.
export function notebooksFolderPath(): string {
  return readKey(FOLDER_KEYS.path) ?? '';
}

export function emptyManifest(): FolderManifest {
  return { files: {}, seen: {} };
}

/// The stored manifest; anything unreadable in it reads as absent.
export function readManifest(): FolderManifest {
  const stored = parseKey(FOLDER_KEYS.manifest);
  const manifest = emptyManifest();
  if (!isRecord(stored)) return manifest;
  if (isRecord(stored.files)) {
    for (const [id, entry] of Object.entries(stored.files)) {
      if (isRecord(entry) && typeof entry.name === 'string' && typeof entry.stamp === 'number')
        manifest.files[id] = { name: entry.name, stamp: entry.stamp };
    }
  }
  if (isRecord(stored.seen)) {
    for (const [name, second] of Object.entries(stored.seen)) {
      if (typeof second === 'number') manifest.seen[name] = second;
    }
  }
  return manifest;
}

/// Best effort: a manifest that cannot be stored only means more work next pass.
export function storeManifest(manifest: FolderManifest): void {
  try {
    writeKey(FOLDER_KEYS.manifest, JSON.stringify(manifest));
  } catch {
    // Ignored.
  }
}

/// Forgets what the mirror knew of the folder. A pass that was running keeps
/// its manifest to itself from now on (see `bookkeepingStart`).
export function startBookkeepingAfresh(): void {
  bookkeepingStarts += 1;
  storeManifest(emptyManifest());
}

/// Changes whenever the bookkeeping starts afresh: a pass stores its manifest
/// only while this is what it was when the pass read the manifest.
export function bookkeepingStart(): number {
  return bookkeepingStarts;
}

export function readBookmark(): FolderBookmark | null {
  const stored = parseKey(FOLDER_KEYS.bookmark);
  if (!isRecord(stored) || typeof stored.forPath !== 'string' || typeof stored.data !== 'string' || !stored.data)
    return null;
  return { forPath: stored.forPath, data: stored.data };
}

export function openedFolder(): string | null {
  return openedPath;
}

export function setOpenedFolder(path: string | null): void {
  openedPath = path;
}

/// The current problem text ("" when none).
export function folderProblem(): string {
  return problemText;
}

/// Stores a new problem text and tells the window; the same text again fires nothing.
export function setFolderProblem(text: string): void {
  if (text === problemText) return;
  problemText = text;
  window.dispatchEvent(new Event(FOLDER_PROBLEM_EVENT));
}

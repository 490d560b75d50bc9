// Earlier versions kept the mirror's state in local storage. The first start
// with the bookkeeping table takes it over once, so that an existing user's
// folder is neither taken in again nor written a second time.

import type { BookkeepingEntry } from '../types';
import { FOLDER_RECORDS, LEGACY_FOLDER_KEYS } from './constants';
import { parseBookmark, parseEntry, parseSeen } from './folderRecordValues';

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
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

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The records that the keys of an earlier version hold; anything unreadable
 *  in them reads as absent, as it did then. */
export function legacyFolderRecords(): BookkeepingEntry[] {
  const records: BookkeepingEntry[] = [];
  const path = readKey(LEGACY_FOLDER_KEYS.path);
  if (path) records.push({ key: FOLDER_RECORDS.path, value: path });
  const bookmark = parseBookmark(parseKey(LEGACY_FOLDER_KEYS.bookmark));
  if (bookmark) records.push({ key: FOLDER_RECORDS.bookmark, value: bookmark });
  const manifest = parseKey(LEGACY_FOLDER_KEYS.manifest);
  if (isRecord(manifest)) {
    if (isRecord(manifest.files)) {
      for (const [id, value] of Object.entries(manifest.files)) {
        const entry = parseEntry(value);
        if (entry) records.push({ key: FOLDER_RECORDS.filePrefix + id, value: entry });
      }
    }
    const seen = parseSeen(manifest.seen);
    if (Object.keys(seen).length > 0) records.push({ key: FOLDER_RECORDS.seen, value: seen });
  }
  return records;
}

/** Removes the old keys once their records are in the database. */
export function forgetLegacyFolderKeys(): void {
  for (const key of Object.values(LEGACY_FOLDER_KEYS)) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Unavailable storage holds nothing to remove.
    }
  }
}

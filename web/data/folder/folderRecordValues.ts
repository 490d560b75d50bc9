// The shapes of the mirror's records, and the checks that read them: a value
// that does not have its shape reads as absent.

export interface FolderManifestEntry {
  /** The file name of the notebook's file in the folder. */
  name: string;
  /** The notebook's change stamp when that file was last written or taken in. */
  stamp: number;
  /** The notebook's change mark at the same moment: an edit made after the
   *  clock was set back changes it where the stamp stays. */
  mark?: string;
  /** Set from just before the mirror writes the notebook under the new name
   *  `name` until that write is done: the file may not exist yet, or may be
   *  another's that arrived meanwhile. */
  unconfirmed?: true;
  /** Earlier files of the notebook, written by the mirror, still to be removed. */
  old?: string[];
}

export interface FolderManifest {
  /** Notebook id → its file. Entries are replaced, never removed. */
  files: Record<string, FolderManifestEntry>;
  /** File name as listed → its modification second at the end of the last pass. */
  seen: Record<string, number>;
}

export interface FolderBookmark {
  forPath: string;
  data: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function emptyManifest(): FolderManifest {
  return { files: {}, seen: {} };
}

export function parseEntry(value: unknown): FolderManifestEntry | null {
  if (!isRecord(value) || typeof value.name !== 'string' || typeof value.stamp !== 'number') return null;
  const entry: FolderManifestEntry = { name: value.name, stamp: value.stamp };
  if (typeof value.mark === 'string') entry.mark = value.mark;
  if (value.unconfirmed === true) entry.unconfirmed = true;
  if (Array.isArray(value.old)) {
    const old = value.old.filter((name): name is string => typeof name === 'string');
    if (old.length > 0) entry.old = old;
  }
  return entry;
}

export function parseSeen(value: unknown): Record<string, number> {
  const seen: Record<string, number> = {};
  if (!isRecord(value)) return seen;
  for (const [name, second] of Object.entries(value)) {
    if (typeof second === 'number') seen[name] = second;
  }
  return seen;
}

export function parseBookmark(value: unknown): FolderBookmark | null {
  if (!isRecord(value) || typeof value.forPath !== 'string' || typeof value.data !== 'string' || !value.data)
    return null;
  return { forPath: value.forPath, data: value.data };
}

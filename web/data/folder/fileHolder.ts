// Which notebook of this computer a `.diary` file in the folder holds. The
// manifest that records what the mirror wrote and took in lives in local
// storage, which a kill can lose; the files and the notebooks survive it, so
// the mirror asks them before it takes a file in or writes a notebook afresh.

import { inspectBackupBlob, localFingerprint } from '../backup';
import { isObject } from '../backupDocument';
import { db } from '../db';
import { isPreservableId } from '../restore';
import type { FolderManifestEntry } from './folderState';

/// A file in the folder and the change stamp of the notebook it holds, as
/// written in it.
export type HeldFile = FolderManifestEntry;

const NUMBERED_SUFFIX = /^ \(\d+\)$/;

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/// The change stamp the file was written at: the latest `updatedAt` of its
/// notebook and pages (0 when it shows none, so that it is written again).
function stampInFile(notebook: Record<string, unknown>, pages: unknown): number {
  let stamp = finite(notebook.updatedAt) ?? 0;
  if (Array.isArray(pages)) {
    for (const page of pages) {
      const time = isObject(page) ? finite(page.updatedAt) : undefined;
      if (time !== undefined && time > stamp) stamp = time;
    }
  }
  return stamp;
}

/// Whether `stored` is the title a restore gives a file titled `fileTitle`:
/// the same, or numbered after it because the title was in use.
function titleTakenInAs(stored: string, fileTitle: string): boolean {
  const a = stored.toLowerCase();
  const b = fileTitle.toLowerCase();
  return a === b || (a.startsWith(b) && NUMBERED_SUFFIX.test(a.slice(b.length)));
}

/// The notebook a file that carries no id it could keep was taken in as, when
/// the record of that take-in is gone: one without a manifest entry, not yet
/// matched to another file, created at the file's time, titled after it and
/// holding the same pages.
async function notebookTakenInFrom(
  text: string,
  createdAt: number | undefined,
  recorded: Readonly<Record<string, FolderManifestEntry>>,
  claimed: ReadonlyMap<string, unknown>,
): Promise<string | undefined> {
  const look = await inspectBackupBlob(new Blob([text]));
  if (!look) return undefined;
  const candidates = await db.notebooks
    .filter(
      (nb) =>
        !Object.hasOwn(recorded, nb.id) &&
        !claimed.has(nb.id) &&
        (createdAt === undefined || nb.createdAt === createdAt) &&
        titleTakenInAs(nb.title, look.title),
    )
    .primaryKeys();
  for (const id of candidates) {
    if ((await localFingerprint(id)) === look.fingerprint) return id;
  }
  return undefined;
}

/// The id of the notebook here (the trash included) that a file holds, with
/// the stamp written in the file; null when the file holds none of them. A
/// file holds a notebook whose id it carries, or, when its id could not be
/// kept, the notebook it was taken in as (see `notebookTakenInFrom`).
export async function notebookHeldInFile(
  text: string,
  recorded: Readonly<Record<string, FolderManifestEntry>>,
  claimed: ReadonlyMap<string, unknown>,
): Promise<{ id: string; stamp: number } | null> {
  let doc: unknown;
  try {
    // Restore reads through a decoder that drops a byte-order mark.
    doc = JSON.parse(text.replace(/^\uFEFF/, ''));
  } catch {
    return null;
  }
  if (!isObject(doc) || !isObject(doc.notebook)) return null;
  const notebook = doc.notebook;
  const stamp = stampInFile(notebook, doc.pages);
  const id = notebook.id;
  if (typeof id === 'string' && id !== '' && (await db.notebooks.get(id)) !== undefined) return { id, stamp };
  // A file whose id is kept on take-in is known by that id from then on.
  if (isPreservableId(id)) return null;
  const takenInAs = await notebookTakenInFrom(text, finite(notebook.createdAt), recorded, claimed);
  return takenInAs === undefined ? null : { id: takenInAs, stamp };
}

// Store operations on whole notebooks: titles, the shelf and the trash,
// merging, and the change stamp that the folder mirror and Drive sync compare.

import { CHANGE_MARK_MODULUS, DEFAULT_TITLE_PREFIX, MERGE_TOO_FEW, STORAGE_KEYS, TITLE_MAX } from './constants';
import { db } from './db';
import { driveBookkeepingReady, queueInTransaction, updatePendingDriveRemovals } from './driveBookkeeping';
import { insertPage, loadPages, metaVisibility } from './pages';
import type { Notebook, NotebookChanges, Page } from './types';
import { newId } from './values';

const WHITE_SPACE = '\\t\\n\\v\\f\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff';
const CONTROL_RUN = /[\u0000-\u001f\u007f]+/g;
const WHITE_RUN = new RegExp(`[${WHITE_SPACE}]+`, 'g');
const OUTER_WHITE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, 'g');

/**
 * The first `max` code units of `text`, one fewer when the cut would split a
 * surrogate pair.
 */
function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

/**
 * Control characters and runs of white space become single spaces; trimmed
 * and cut to 100 code units.
 */
export function cleanTitle(text: string): string {
  const spaced = text.replace(CONTROL_RUN, ' ').replace(WHITE_RUN, ' ').replace(OUTER_WHITE, '');
  return cutUnits(spaced, TITLE_MAX).replace(OUTER_WHITE, '');
}

/** The cleaned title, or its first " (n)" form not taken (compared in lower case). */
export function uniqueTitleAmong(title: string, takenLower: ReadonlySet<string>): string {
  const t = cleanTitle(title);
  if (!takenLower.has(t.toLowerCase())) return t;
  for (let n = 1; ; n++) {
    const candidate = `${t} (${n})`;
    if (!takenLower.has(candidate.toLowerCase())) return candidate;
  }
}

async function takenTitles(exceptId?: string): Promise<Set<string>> {
  const taken = new Set<string>();
  await db.notebooks.each((nb) => {
    if (nb.id !== exceptId) taken.add(nb.title.trim().toLowerCase());
  });
  return taken;
}

/** A title no other notebook holds, the trash included. */
export async function uniqueNotebookTitle(title: string, exceptId?: string): Promise<string> {
  return uniqueTitleAmong(title, await takenTitles(exceptId));
}

/**
 * Start-up repair: the oldest of equal titles keeps it, later ones are
 * numbered. `updatedAt` is not touched.
 */
export async function makeTitlesUnique(): Promise<void> {
  const notebooks = (await db.notebooks.toArray()).sort((a, b) => a.createdAt - b.createdAt);
  const taken = new Set<string>();
  for (const nb of notebooks) {
    const u = uniqueTitleAmong(nb.title, taken);
    if (u !== nb.title.trim()) await db.notebooks.update(nb.id, { title: u });
    taken.add(u.toLowerCase());
  }
}

/** "Notebook #n" with the smallest n from 1 that no notebook uses. */
export async function nextDefaultTitle(): Promise<string> {
  const pattern = new RegExp(`^${DEFAULT_TITLE_PREFIX}([0-9]+)$`);
  const used = new Set<number>();
  await db.notebooks.each((nb) => {
    const match = pattern.exec(nb.title.trim());
    if (match) used.add(Number(match[1]));
  });
  let n = 1;
  while (used.has(n)) n++;
  return `${DEFAULT_TITLE_PREFIX}${n}`;
}

/** Adds a notebook and its first page (dated today, its rows shown). */
export async function createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<Notebook> {
  const now = Date.now();
  const notebook: Notebook = {
    id: newId(),
    title: await uniqueNotebookTitle(title),
    owner,
    startDate,
    theme,
    createdAt: now,
    updatedAt: now,
  };
  await db.notebooks.add(notebook);
  await insertPage(notebook.id, 1);
  return notebook;
}

/**
 * Writes the changes with `updatedAt` = now. A blank title keeps the stored
 * one; a field passed as undefined is removed from the record.
 */
export async function updateNotebook(id: string, changes: NotebookChanges): Promise<void> {
  const patch: NotebookChanges & { updatedAt: number } = { ...changes, updatedAt: Date.now() };
  if ('title' in changes) {
    const given = changes.title ?? '';
    const title = given.trim() === '' ? ((await db.notebooks.get(id))?.title ?? '') : given;
    patch.title = await uniqueNotebookTitle(title, id);
  }
  await db.notebooks.update(id, patch);
}

export async function markOpened(id: string): Promise<void> {
  const now = Date.now();
  await db.notebooks
    .where('id')
    .equals(id)
    .modify((nb) => {
      if (nb.lastOpenedAt === undefined) delete nb.prevOpenedAt;
      else nb.prevOpenedAt = nb.lastOpenedAt;
      nb.lastOpenedAt = now;
    });
}

/** Moves to the trash; the pages and `updatedAt` stay. */
export async function trashNotebook(id: string): Promise<void> {
  await db.notebooks.update(id, { deletedAt: Date.now() });
}

/** Back onto the shelf, numbered when a newer notebook took its title meanwhile. */
export async function restoreFromTrash(id: string): Promise<void> {
  const notebook = await db.notebooks.get(id);
  if (!notebook) return;
  const title = await uniqueNotebookTitle(notebook.title, id);
  const now = Date.now();
  await db.notebooks
    .where('id')
    .equals(id)
    .modify((nb) => {
      delete nb.deletedAt;
      if (title !== '') nb.title = title;
      nb.updatedAt = now;
    });
}

export async function emptyTrash(): Promise<void> {
  const trashed = await db.notebooks.filter((nb) => nb.deletedAt !== undefined).primaryKeys();
  for (const id of trashed) await deleteNotebookForever(id);
}

/**
 * Removes the notebook with all its pages in one transaction, which also
 * queues its Drive copy for removal when the user asked for that.
 */
export async function deleteNotebookForever(id: string): Promise<void> {
  const fromDrive = isDeleteFromDriveOn();
  await driveBookkeepingReady();
  await db.transaction('rw', db.notebooks, db.pages, db.bookkeeping, async () => {
    if (fromDrive) await queueInTransaction(id);
    await db.pages.where('notebookId').equals(id).delete();
    await db.notebooks.delete(id);
  });
}

/**
 * A new notebook holding copies of the pages of `ids`, in that order. The
 * sources are not changed.
 */
export async function mergeNotebooks(ids: string[], title: string): Promise<Notebook> {
  const sources = (await db.notebooks.bulkGet(ids)).filter((nb): nb is Notebook => nb !== undefined);
  if (sources.length < 2) throw new Error(MERGE_TOO_FEW);
  const now = Date.now();
  const first = sources[0];
  const owners = new Set(sources.map((nb) => nb.owner.trim()).filter((owner) => owner !== ''));
  const startDates = sources.map((nb) => nb.startDate).filter((date) => date !== '');
  const notebook: Notebook = {
    id: newId(),
    title: await uniqueNotebookTitle(title),
    owner: owners.size === 1 ? [...owners][0] : '',
    startDate: startDates.length > 0 ? startDates.reduce((a, b) => (b < a ? b : a)) : first.startDate,
    theme: first.theme,
    createdAt: now,
    updatedAt: now,
  };
  if (first.lineSpacing !== undefined) notebook.lineSpacing = first.lineSpacing;
  if (first.marginInset !== undefined) notebook.marginInset = first.marginInset;
  if (first.showRuledLines !== undefined) notebook.showRuledLines = first.showRuledLines;

  const pages: Page[] = [];
  for (const source of sources) {
    for (const page of await loadPages(source.id)) {
      pages.push({
        ...page,
        id: newId(),
        notebookId: notebook.id,
        pageNumber: pages.length + 1,
        images: page.images.map((image) => ({ ...image, id: newId() })),
        shapes: page.shapes.map((shape) => ({ ...shape, id: newId() })),
        // Each source's first page keeps its rows although it is no longer page 1.
        showDate: metaVisibility.date(page),
        showTitle: metaVisibility.title(page),
        showTags: metaVisibility.tags(page),
        createdAt: now,
        updatedAt: now,
      });
    }
  }
  await db.transaction('rw', db.notebooks, db.pages, async () => {
    await db.notebooks.add(notebook);
    await db.pages.bulkAdd(pages);
  });
  return notebook;
}

/** The times of one notebook's pages, gathered for its change stamp and
 *  its change mark. */
export class PageTimes {
  latest = -Infinity;
  private count = 0;
  private sum = 0;

  add(updatedAt: number): void {
    if (updatedAt > this.latest) this.latest = updatedAt;
    this.count += 1;
    // Kept exact in a double whatever the number of pages.
    this.sum = (this.sum + (updatedAt % CHANGE_MARK_MODULUS)) % CHANGE_MARK_MODULUS;
  }

  /** The change stamp: the largest of `since` and every page time. */
  stamp(since: number): number {
    return Math.max(since, this.latest);
  }

  /** Differs whenever the notebook's own time, a page's time or the number
   *  of pages changed, also when the new time is older than the stamp (a
   *  clock set back), which the stamp alone would hide. */
  mark(notebookUpdatedAt: number): string {
    return `${notebookUpdatedAt}:${this.count}:${this.sum}`;
  }
}

/** The notebook's change stamp and change mark as stored now. */
export async function computeChangeState(
  notebookId: string,
  notebookUpdatedAt: number,
): Promise<{ stamp: number; mark: string }> {
  const times = new PageTimes();
  await db.pages
    .where('notebookId')
    .equals(notebookId)
    .each((page) => times.add(page.updatedAt));
  return { stamp: times.stamp(notebookUpdatedAt), mark: times.mark(notebookUpdatedAt) };
}

/**
 * The largest of `since` and the `updatedAt` of the notebook's pages; with
 * the notebook's own `updatedAt` as `since` this is its change stamp.
 */
export async function computeChangeStamp(notebookId: string, since: number): Promise<number> {
  let stamp = since;
  await db.pages
    .where('notebookId')
    .equals(notebookId)
    .each((page) => {
      if (page.updatedAt > stamp) stamp = page.updatedAt;
    });
  return stamp;
}

function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage full or unavailable: the preference is best effort.
  }
}

export function isDeleteFromDriveOn(): boolean {
  return readStorage(STORAGE_KEYS.deleteRemote) === '1';
}

export function setDeleteFromDrive(on: boolean): void {
  writeStorage(STORAGE_KEYS.deleteRemote, on ? '1' : '0');
}

export { pendingDriveRemovals, savePendingDriveRemovals } from './driveBookkeeping';

export async function queueDriveRemoval(id: string): Promise<void> {
  if (isDeleteFromDriveOn()) await updatePendingDriveRemovals((ids) => [...ids, id]);
}

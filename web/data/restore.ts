// Restoring a `.diary` file: always as a new notebook with new pages, every
// field cut to a bound and checked, in one transaction.

import {
  BACKUP_TOO_LARGE,
  BACKUP_VERSION,
  COVER_THEMES,
  LINE_SPACINGS,
  MARGIN_INSETS,
  MAX_BACKUP_PAGES,
  NOTE_DEFAULT_SIZE,
  NOTE_TEXT_MAX,
  RESTORE_LIMITS,
  RESTORED_TITLE,
  SHAPE_COLOR_DEFAULT,
  SHAPE_KINDS,
  UNSUPPORTED_BACKUP_VERSION,
} from './constants';
import {
  backupFingerprint,
  cleanPageHtml,
  cutText,
  isObject,
  localFingerprint,
  readBackupDocument,
  type UncheckedBackup,
} from './backupDocument';
import { imageDataUrlToBlob, isImageDataUrl } from './dataUrl';
import { db } from './db';
import { cleanTitle, uniqueNotebookTitle } from './notebooks';
import type { Notebook, Page, PlacedImage, RestoreOptions, Shape, ShapeKind, StickyNote } from './types';
import { clampNoteSize, newId, noteFillOrDefault } from './values';

const PRESERVABLE_ID = /^[A-Za-z0-9-]{8,64}$/;

/**
 * Whether a file's notebook id is one a restore with `preserveId` keeps
 * (when no notebook has it yet).
 */
export function isPreservableId(id: unknown): id is string {
  return typeof id === 'string' && PRESERVABLE_ID.test(id);
}

export function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

// A page time from the future would hold the change stamp there, and later
// edits would never be mirrored or synced.
function pastTimeOr(value: unknown, now: number): number {
  const time = finiteOr(value, now);
  return time <= now ? time : now;
}

function booleanOrAbsent(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

// Only the values the notebook menu offers: a spacing of 0 or a tiny one
// would hang the ruled paper and pagination.
function offeredOrAbsent(value: unknown, offered: readonly number[]): number | undefined {
  return typeof value === 'number' && offered.includes(value) ? value : undefined;
}

function decodeImage(value: unknown): Blob | undefined {
  return isImageDataUrl(value) ? (imageDataUrlToBlob(value) ?? undefined) : undefined;
}

function restoreImage(entry: unknown): PlacedImage | null {
  if (!isObject(entry)) return null;
  const blob = decodeImage(entry.blob);
  if (!blob) return null;
  return {
    id: newId(),
    blob,
    x: finiteOr(entry.x, 0),
    y: finiteOr(entry.y, 0),
    width: Math.max(1, finiteOr(entry.width, RESTORE_LIMITS.imageSize)),
    height: Math.max(1, finiteOr(entry.height, RESTORE_LIMITS.imageSize)),
    rotation: finiteOr(entry.rotation, 0),
  };
}

function restoreShape(entry: unknown): Shape | null {
  if (!isObject(entry) || !SHAPE_KINDS.includes(entry.kind as ShapeKind)) return null;
  const kind = entry.kind as ShapeKind;
  const note = kind === 'note';
  const size = (value: unknown) =>
    note ? clampNoteSize(finiteOr(value, NOTE_DEFAULT_SIZE)) : Math.max(1, finiteOr(value, RESTORE_LIMITS.shapeSize));
  const shape: Shape = {
    id: newId(),
    kind,
    x: finiteOr(entry.x, 0),
    y: finiteOr(entry.y, 0),
    width: size(entry.width),
    height: size(entry.height),
    color: cutText(entry.color, RESTORE_LIMITS.shapeColor) || SHAPE_COLOR_DEFAULT,
    rotation: finiteOr(entry.rotation, 0),
    wrap: entry.wrap === true,
  };
  if (!note) return shape;
  return { ...shape, text: cutText(entry.text, NOTE_TEXT_MAX), fill: noteFillOrDefault(entry.fill) } as StickyNote;
}

function restorePage(entry: unknown, notebookId: string, pageNumber: number, now: number): Page {
  // A null entry fails the whole restore before anything is written; other
  // non-objects restore as blank pages.
  if (entry === null) throw new TypeError(`Page ${pageNumber} of the backup is null.`);
  const p = (isObject(entry) ? entry : {}) as Record<string, unknown>;
  const images = Array.isArray(p.images) ? p.images.map(restoreImage).filter((i): i is PlacedImage => i !== null) : [];
  const shapes = Array.isArray(p.shapes) ? p.shapes.map(restoreShape).filter((s): s is Shape => s !== null) : [];
  const page: Page = {
    id: newId(),
    notebookId,
    pageNumber,
    title: cutText(p.title, RESTORE_LIMITS.pageTitle),
    date: cutText(p.date, RESTORE_LIMITS.date),
    contentHTML: cleanPageHtml(p.contentHTML),
    images,
    shapes,
    ink: decodeImage(p.ink) ?? null,
    tags: Array.isArray(p.tags)
      ? p.tags.filter((tag): tag is string => typeof tag === 'string').map((tag) => tag.slice(0, RESTORE_LIMITS.tag))
      : [],
    bookmarked: p.bookmarked === true,
    createdAt: pastTimeOr(p.createdAt, now),
    updatedAt: pastTimeOr(p.updatedAt, now),
  };
  for (const flag of ['showDate', 'showTitle', 'showTags'] as const) {
    const value = booleanOrAbsent(p[flag]);
    if (value !== undefined) page[flag] = value;
  }
  return page;
}

/**
 * Asks `options.clash` when a notebook of the file's title exists; true when
 * the answer was "skip".
 */
async function skippedOnClash(doc: UncheckedBackup, options: RestoreOptions): Promise<boolean> {
  if (!options.clash) return false;
  const rawTitle = cutText(doc.notebook.title, RESTORE_LIMITS.notebookTitle);
  const title = cleanTitle(rawTitle);
  if (title === '') return false;
  const lower = title.toLowerCase();
  const candidates = await db.notebooks.filter((nb) => nb.title.trim().toLowerCase() === lower).primaryKeys();
  if (candidates.length === 0) return false;
  const fingerprint = await backupFingerprint(doc);
  let existingId: string | undefined;
  for (const id of candidates) {
    if ((await localFingerprint(id)) === fingerprint) {
      existingId = id;
      break;
    }
  }
  const numbered = await uniqueNotebookTitle(rawTitle || RESTORED_TITLE);
  const choice = await options.clash({ title, numbered, identical: existingId !== undefined, existingId });
  if (choice !== 'skip') return false;
  if (options.skipped) {
    options.skipped.existingId = existingId;
    options.skipped.identical = existingId !== undefined;
  }
  return true;
}

async function notebookId(doc: UncheckedBackup, preserveId: boolean | undefined): Promise<string> {
  const id = doc.notebook.id;
  if (preserveId && isPreservableId(id) && !(await db.notebooks.get(id))) return id;
  return newId();
}

/**
 * Adds the backup's notebook as a new notebook, or returns null when the
 * name-clash answer was "skip". Nothing is written before the final transaction.
 */
export async function restoreBackup(file: Blob, options: RestoreOptions = {}): Promise<Notebook | null> {
  const doc = await readBackupDocument(file);
  if (doc.version !== BACKUP_VERSION) throw new Error(UNSUPPORTED_BACKUP_VERSION);
  if (doc.pages.length > MAX_BACKUP_PAGES) throw new Error(BACKUP_TOO_LARGE);
  if (await skippedOnClash(doc, options)) return null;

  const source = doc.notebook;
  const id = await notebookId(doc, options.preserveId);
  const now = Date.now();
  const cutTitle = cutText(source.title, RESTORE_LIMITS.notebookTitle);
  // A title of white space only would clean to nothing.
  const title = cleanTitle(cutTitle) === '' ? RESTORED_TITLE : cutTitle;
  const theme = COVER_THEMES.some((row) => row.id === source.theme) ? (source.theme as string) : COVER_THEMES[0].id;
  const notebook: Notebook = {
    id,
    title,
    owner: cutText(source.owner, RESTORE_LIMITS.owner),
    startDate: cutText(source.startDate, RESTORE_LIMITS.date),
    theme,
    createdAt: finiteOr(source.createdAt, now),
    updatedAt: pastTimeOr(options.updatedAt, now),
  };
  const lineSpacing = offeredOrAbsent(source.lineSpacing, LINE_SPACINGS);
  if (lineSpacing !== undefined) notebook.lineSpacing = lineSpacing;
  const marginInset = offeredOrAbsent(source.marginInset, MARGIN_INSETS);
  if (marginInset !== undefined) notebook.marginInset = marginInset;
  const showRuledLines = booleanOrAbsent(source.showRuledLines);
  if (showRuledLines !== undefined) notebook.showRuledLines = showRuledLines;
  const coverImage = decodeImage(source.coverImage);
  if (coverImage) notebook.coverImage = coverImage;

  const unique = await uniqueNotebookTitle(notebook.title);
  if (unique !== notebook.title) {
    if (options.info && unique.toLowerCase() !== notebook.title.trim().toLowerCase()) options.info.renamed = true;
    notebook.title = unique;
  }

  const pages = doc.pages.map((entry, i) => restorePage(entry, id, i + 1, now));
  const { recordWith } = options;
  const tables = recordWith ? [db.notebooks, db.pages, db.bookkeeping] : [db.notebooks, db.pages];
  await db.transaction('rw', tables, async () => {
    await db.notebooks.add(notebook);
    await db.pages.bulkAdd(pages);
    await recordWith?.(notebook);
  });
  return notebook;
}

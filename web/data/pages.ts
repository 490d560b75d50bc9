// Store operations on pages. Screens, the editor and the undo journal's
// recorded edits change pages only through these, so the rules on
// `updatedAt` (the change stamp) hold in one place.

import Dexie from 'dexie';
import { NOTE_DEFAULT_SIZE, SHAPE_COLOR_DEFAULT } from './constants';
import { db } from './db';
import type { Page, PlacedImage, SearchHit, Shape, ShapeKind, StickyNote } from './types';
import { newId, todayUtc } from './values';

/** A stored page as every reader sees it: a record without `shapes` has none. */
export function normalizePage(page: Page): Page {
  return Array.isArray(page.shapes) ? page : { ...page, shapes: [] };
}

/** The notebook's pages in page-number order. */
export async function loadPages(notebookId: string): Promise<Page[]> {
  const pages = await db.pages.where('notebookId').equals(notebookId).toArray();
  return pages.sort((a, b) => a.pageNumber - b.pageNumber).map(normalizePage);
}

/**
 * Adds a blank page taking number `at` (1 to count + 1; absent appends) and
 * moves the later pages up by one, leaving their `updatedAt` alone.
 */
export async function insertPage(notebookId: string, at?: number): Promise<Page> {
  return db.transaction('rw', db.pages, async () => {
    // Counting and reading inside the transaction keeps two insertions from
    // taking one number; an append reads no page record at all.
    const count = await db.pages.where('notebookId').equals(notebookId).count();
    const n = at === undefined ? count + 1 : Math.min(Math.max(1, Math.trunc(at)), count + 1);
    const now = Date.now();
    const first = n === 1;
    const page: Page = {
      id: newId(),
      notebookId,
      pageNumber: n,
      title: '',
      date: first && count === 0 ? todayUtc() : '',
      showDate: first,
      showTitle: first,
      showTags: first,
      contentHTML: '',
      images: [],
      shapes: [],
      ink: null,
      tags: [],
      bookmarked: false,
      createdAt: now,
      updatedAt: now,
    };
    if (n <= count) {
      const later = await db.pages
        .where('[notebookId+pageNumber]')
        .between([notebookId, n], [notebookId, Dexie.maxKey], true, true)
        .toArray();
      await db.pages.bulkPut(later.map((p) => ({ ...p, pageNumber: p.pageNumber + 1 })));
    }
    await db.pages.add(page);
    return page;
  });
}

/** Writes the given fields and `updatedAt` = now; a missing page is left alone. */
export async function updatePage(pageId: string, changes: Partial<Omit<Page, 'id'>>): Promise<void> {
  await db.pages.update(pageId, { ...changes, updatedAt: Date.now() });
}

/** A bookmark is not a content change: `updatedAt` stays. */
export async function setBookmarked(pageId: string, flag: boolean): Promise<void> {
  await db.pages.update(pageId, { bookmarked: flag });
}

type MetaPage = Pick<Page, 'pageNumber' | 'date' | 'title' | 'tags' | 'showDate' | 'showTitle' | 'showTags'>;

/**
 * Whether the date, title and tags rows show: the stored flag when there is
 * one, else on page 1 or when the row has something in it.
 */
export const metaVisibility = {
  date: (page: MetaPage): boolean => page.showDate ?? (page.pageNumber === 1 || page.date !== ''),
  title: (page: MetaPage): boolean => page.showTitle ?? (page.pageNumber === 1 || page.title !== ''),
  tags: (page: MetaPage): boolean => page.showTags ?? (page.pageNumber === 1 || page.tags.length > 0),
};

export function makePlacedImage(blob: Blob, x: number, y: number, width: number, height: number): PlacedImage {
  return { id: newId(), blob, x, y, width, height, rotation: 0 };
}

export function makeShape(kind: ShapeKind, x: number, y: number, width: number, height: number, color: string): Shape {
  return { id: newId(), kind, x, y, width, height, color, rotation: 0, wrap: false };
}

export function makeStickyNote(x: number, y: number, fill: string): StickyNote {
  return {
    id: newId(),
    kind: 'note',
    x,
    y,
    width: NOTE_DEFAULT_SIZE,
    height: NOTE_DEFAULT_SIZE,
    color: SHAPE_COLOR_DEFAULT,
    rotation: 0,
    wrap: true,
    text: '',
    fill,
  };
}

const BLOCK_END = /<\/(?:p|div|li|h[1-6]|tr|td|th|blockquote)\s*>/gi;
const LINE_BREAK = /<br\s*\/?>/gi;

/**
 * The plain text of page HTML, with `separator` (a space unless given) where
 * blocks and lines end.
 */
export function htmlToText(html: string, separator = ' '): string {
  const spaced = html.replace(BLOCK_END, `${separator}$&`).replace(LINE_BREAK, `${separator}$&`);
  // A parsed document has no browsing context: nothing in it loads or runs.
  const parsed = new DOMParser().parseFromString(`<body>${spaced}`, 'text/html');
  return parsed.body.textContent ?? '';
}

/** Where a page stands, for telling the user; null when it is gone. */
export async function pagePlace(pageId: string): Promise<{ pageNumber: number; notebookTitle: string } | null> {
  const page = await db.pages.get(pageId);
  const notebook = page && (await db.notebooks.get(page.notebookId));
  return page && notebook ? { pageNumber: page.pageNumber, notebookTitle: notebook.title } : null;
}

const CONTEXT = 40;

/**
 * One hit per page, in page order, with up to 40 code units of context on
 * each side of the first match.
 */
export async function searchNotebook(notebookId: string, query: string): Promise<SearchHit[]> {
  const q = query.trim().toLowerCase();
  if (q === '') return [];
  const hits: SearchHit[] = [];
  for (const page of await loadPages(notebookId)) {
    const body = htmlToText(page.contentHTML).replace(/\s+/g, ' ');
    const haystack = `${page.title} ${body} ${page.tags.join(' ')}`;
    const i = haystack.toLowerCase().indexOf(q);
    if (i < 0) continue;
    const start = Math.max(0, i - CONTEXT);
    const end = Math.min(haystack.length, i + q.length + CONTEXT);
    const snippet = `${start > 0 ? '…' : ''}${haystack.slice(start, end).trim()}${end < haystack.length ? '…' : ''}`;
    hits.push({ page, snippet });
  }
  return hits;
}

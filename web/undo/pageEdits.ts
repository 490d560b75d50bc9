// The store's edits that the user undoes: the details of a page and its
// placed objects. Each records its step in the journal, with the undo group
// of its caller taken before its first wait, and writes through the pages'
// own operations.

import { db } from '../data/db';
import { chainObjectEdits } from '../data/objectChain';
import { normalizePage, updatePage } from '../data/pages';
import type { ObjectChanges, ObjectsSnapshot, Page, PageMetaChanges, PlacedImage, StickyNote } from '../data/types';
import { undoGroupNow } from './entries';
import { snapshotPageMeta } from './metaStep';
import { recordMetaUndo, recordObjectsUndo } from './recordSteps';

/**
 * Writes edits of the date, title and tags rows and their visibility.
 * Typing in a row passes `coalesce`, so that a quick run of edits of the same
 * fields is one undo step.
 */
export async function updatePageMeta(pageId: string, changes: PageMetaChanges, coalesce = false): Promise<void> {
  const grp = undoGroupNow();
  const page = await db.pages.get(pageId);
  if (!page) return;
  const keys = Object.keys(changes).sort().join(',');
  recordMetaUndo(pageId, snapshotPageMeta(page), keys, coalesce, grp);
  await updatePage(pageId, changes);
}

/**
 * Writes new object lists of one or more pages side by side, each with its
 * own `updatedAt`, as one undo step (of the undo group `grp`, by default
 * the group of the caller). The step holds the lists as stored, not the
 * `page` values passed in.
 */
export async function updateObjectsAcrossPages(
  edits: { page: Page; changes: ObjectChanges }[],
  grp = undoGroupNow(),
): Promise<void> {
  const stored = await Promise.all(edits.map((edit) => db.pages.get(edit.page.id)));
  const before: ObjectsSnapshot[] = stored
    .filter((page): page is Page => page !== undefined)
    .map((page) => ({ pageId: page.id, images: page.images, shapes: page.shapes ?? [] }));
  recordObjectsUndo({ before }, grp);
  await Promise.all(edits.map((edit) => updatePage(edit.page.id, edit.changes)));
}

export function updatePageObjects(page: Page, changes: ObjectChanges): Promise<void> {
  return updateObjectsAcrossPages([{ page, changes }]);
}

/**
 * Queues `fn` against the page as stored once every earlier edit of that
 * page's objects has settled, so no edit computes from a stale list.
 */
export function modifyPageObjects(pageId: string, fn: (page: Page) => ObjectChanges): Promise<void> {
  const grp = undoGroupNow();
  return chainObjectEdits([pageId], async () => {
    const stored = await db.pages.get(pageId);
    if (!stored) return;
    const page = normalizePage(stored);
    await updateObjectsAcrossPages([{ page, changes: fn(page) }], grp);
  });
}

/**
 * Moves one object to the end of another page's list, keeping its id, with
 * `fields` laid over it: one undo step for both pages. Both lists are read
 * afresh once every earlier object edit of either page has settled, so an
 * edit queued just before is not written over.
 */
export function moveObjectToPage(
  fromId: string,
  toId: string,
  list: 'images' | 'shapes',
  objectId: string,
  fields: Partial<PlacedImage & StickyNote>,
): Promise<void> {
  const grp = undoGroupNow();
  return chainObjectEdits([fromId, toId], async () => {
    const [fromStored, toStored] = await db.pages.bulkGet([fromId, toId]);
    if (!fromStored || !toStored) return;
    const from = normalizePage(fromStored);
    const to = normalizePage(toStored);
    const source: { id: string }[] = from[list];
    const object = source.find((o) => o.id === objectId);
    if (!object) return;
    const moved = { ...object, ...fields, id: objectId };
    await updateObjectsAcrossPages(
      [
        { page: from, changes: { [list]: source.filter((o) => o.id !== objectId) } },
        { page: to, changes: { [list]: [...to[list], moved] } },
      ],
      grp,
    );
  });
}

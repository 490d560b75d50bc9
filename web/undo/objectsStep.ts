// Undoing and redoing a change of placed objects (pictures, shapes, sticky
// notes), which may span two pages: one record holds both pages' lists, and
// one step moves every page's entry of it.

import { db } from '../data/db';
import { chainObjectEdits } from '../data/objectChain';
import type { ObjectsSnapshot, Page } from '../data/types';
import { sourceOf, targetOf } from './entries';
import { journalOf, nextSeq, undoState, type Direction, type ObjectsUndoRecord } from './journalState';

async function presentObjects(pageIds: string[]): Promise<ObjectsSnapshot[]> {
  const pages = await db.pages.bulkGet(pageIds);
  return pages
    .filter((page): page is Page => page !== undefined)
    .map((page) => ({ pageId: page.id, images: page.images, shapes: page.shapes ?? [] }));
}

async function writeObjects(snapshots: ObjectsSnapshot[]) {
  const now = Date.now();
  await db.transaction('rw', db.pages, async () => {
    for (const s of snapshots) await db.pages.update(s.pageId, { images: s.images, shapes: s.shapes, updatedAt: now });
  });
}

export async function applyObjects(pageId: string, record: ObjectsUndoRecord, direction: Direction): Promise<boolean> {
  if (undoState.undoneRecords.has(record) !== (direction === 'redo')) return false;
  const touched = record.before.map((s) => s.pageId);
  let applied = true;
  // Through the pages' own chains of object edits: an edit queued before
  // this step cannot land after it and overwrite the undo.
  await chainObjectEdits(touched, async () => {
    if (direction === 'undo') {
      record.after = await presentObjects(touched);
      await writeObjects(record.before);
    } else if (record.after) {
      await writeObjects(record.after);
    } else {
      applied = false;
    }
  });
  if (!applied) return false;
  if (direction === 'undo') undoState.undoneRecords.add(record);
  else undoState.undoneRecords.delete(record);
  for (const id of touched) {
    const journal = journalOf(id);
    const [from, to] = direction === 'undo' ? [journal.objU, journal.objR] : [journal.objR, journal.objU];
    const at = from.lastIndexOf(record);
    if (at >= 0) from.splice(at, 1);
    to.push(record);
    if (id === pageId) continue;
    const source = sourceOf(journal, direction);
    for (let i = source.length - 1; i >= 0; i--) {
      if (source[i].ref === record) {
        source.splice(i, 1);
        break;
      }
    }
    targetOf(journal, direction).push({ kind: 'objects', seq: nextSeq(), ref: record });
  }
  return true;
}

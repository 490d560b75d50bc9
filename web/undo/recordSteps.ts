// The store's edits and the ink layer record their steps here: page
// details, placed objects and strokes, each as an entry of the pages it
// changed.

import { META_MERGE_MS } from './constants';
import { pushJournalEntry, trimFront } from './entries';
import {
  journalOf,
  notify,
  undoState,
  type InkUndoController,
  type ObjectsUndoRecord,
  type PageMetaSnapshot,
} from './journalState';

/**
 * Records a change of the page's details; quick edits of the same fields
 * (`coalesce`) merge into one step while each follows within 1200 ms.
 */
export function recordMetaUndo(
  pageId: string,
  before: PageMetaSnapshot,
  keys: string,
  coalesce: boolean,
  grp = undoState.currentGroup,
) {
  const journal = journalOf(pageId);
  const now = Date.now();
  const top = journal.metaU[journal.metaU.length - 1];
  const newest = journal.order[journal.order.length - 1];
  if (coalesce && top && newest?.kind === 'meta' && top.keys === keys && now - top.at < META_MERGE_MS) {
    top.at = now;
    journal.redo = [];
    journal.metaR = [];
    notify();
    return;
  }
  journal.metaU.push({ before, keys, at: coalesce ? now : 0 });
  trimFront(journal.metaU);
  pushJournalEntry(pageId, 'meta', undefined, grp);
  notify();
}

/** Records one change of objects; every page in `before` gets an entry. */
export function recordObjectsUndo(record: ObjectsUndoRecord, grp = undoState.currentGroup) {
  for (const snapshot of record.before) {
    const journal = journalOf(snapshot.pageId);
    journal.objU.push(record);
    trimFront(journal.objU);
    pushJournalEntry(snapshot.pageId, 'objects', record, grp);
  }
  notify();
}

export function registerInkUndo(pageId: string, controller: InkUndoController) {
  journalOf(pageId).ink = controller;
}

/** The ink layer's stack goes with it, and so do the page's ink steps. */
export function unregisterInkUndo(pageId: string, controller: InkUndoController) {
  const journal = journalOf(pageId);
  if (journal.ink !== controller) return;
  journal.ink = undefined;
  journal.order = journal.order.filter((e) => e.kind !== 'ink');
  journal.redo = journal.redo.filter((e) => e.kind !== 'ink');
  notify();
}

export function recordInkUndo(pageId: string) {
  pushJournalEntry(pageId, 'ink', undefined, undoState.currentGroup);
  notify();
}

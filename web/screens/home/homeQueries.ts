// The home screen's live reads of the store.

import Dexie from 'dexie';
import { useLiveQuery } from 'dexie-react-hooks';
import { useState } from 'react';
import { db } from '../../data/db';
import type { Notebook } from '../../data/types';
import { SHELF_EARLY_WAIT_MS, SHELF_FACES } from './constants';

/**
 * Newest first. Read in the index's own order and turned round here: the
 * engine answers that in one request, and a reversed read walks a cursor,
 * a request per few notebooks.
 */
const readShelf = async () => (await db.notebooks.orderBy('updatedAt').toArray()).reverse();

// The shelf as read at launch, while no write has reached the store since.
let early: Notebook[] | undefined;

/**
 * Reads the shelf and loads the faces of its first frame at launch, while
 * the rest of the app's code is still being evaluated, so that the home
 * screen's first render can hold the notebooks. Settles, never failing, once
 * both are in or once a store slow to answer has had `SHELF_EARLY_WAIT_MS`.
 * Any write to the store before that render voids the read.
 */
export function startShelfEarly(): Promise<void> {
  const faces = SHELF_FACES.map((face) => document.fonts?.load(face).catch(() => undefined));
  let written = false;
  const voided = () => {
    written = true;
    early = undefined;
    Dexie.on.storagemutated.unsubscribe(voided);
  };
  Dexie.on('storagemutated', voided);
  const read = readShelf().then(
    (list) => {
      if (!written) early = list;
    },
    () => undefined,
  );
  const late = new Promise<void>((settle) => setTimeout(settle, SHELF_EARLY_WAIT_MS));
  return Promise.race([Promise.all([read, ...faces]).then(() => undefined), late]);
}

/** The early read, once: a home screen shown again later reads afresh. */
function takeEarlyShelf(): Notebook[] | undefined {
  const list = early;
  early = undefined;
  return list;
}

/**
 * Every notebook, the trash included, newest `updatedAt` first; undefined
 * until first read. Re-read after every store change, whoever made it.
 */
export function useAllNotebooks(): Notebook[] | undefined {
  const [first] = useState(takeEarlyShelf);
  return useLiveQuery(readShelf, [], first);
}

/** Page counts of the given notebooks, re-counted when the set of ids changes. */
export function usePageCounts(ids: readonly string[]): ReadonlyMap<string, number> | undefined {
  const key = ids.join('\n');
  return useLiveQuery(async () => {
    const counts = new Map<string, number>();
    for (const id of key ? key.split('\n') : []) counts.set(id, await db.pages.where('notebookId').equals(id).count());
    return counts;
  }, [key]);
}

// The home screen's live reads of the store.

import Dexie from 'dexie';
import { useLiveQuery } from 'dexie-react-hooks';
import { useState } from 'react';
import { db } from '../../data/db';
import type { Notebook } from '../../data/types';
import { SHELF_FACES } from './constants';

const readShelf = () => db.notebooks.orderBy('updatedAt').reverse().toArray();

// The shelf as read at launch, while no write has reached the store since.
let early: Notebook[] | undefined;

/**
 * Reads the shelf and loads the faces of its first frame at launch, while
 * the home screen's code is still on its way: the home screen's first
 * render then holds the notebooks instead of waiting for its own first
 * read. Any write to the store before that render voids the early read.
 */
export function startShelfEarly(): void {
  for (const face of SHELF_FACES) document.fonts?.load(face).catch(() => undefined);
  let written = false;
  const voided = () => {
    written = true;
    early = undefined;
    Dexie.on.storagemutated.unsubscribe(voided);
  };
  Dexie.on('storagemutated', voided);
  readShelf().then(
    (list) => {
      if (!written) early = list;
    },
    () => undefined,
  );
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

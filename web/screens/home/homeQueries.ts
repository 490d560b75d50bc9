// The home screen's live reads of the store.

import { useLiveQuery } from 'dexie-react-hooks';
import { db } from '../../data/db';
import type { Notebook } from '../../data/types';

/// Every notebook, the trash included, newest `updatedAt` first; undefined
/// until first read. Re-read after every store change, whoever made it.
export function useAllNotebooks(): Notebook[] | undefined {
  return useLiveQuery(() => db.notebooks.orderBy('updatedAt').reverse().toArray(), []);
}

/// Page counts of the given notebooks, re-counted when the set of ids changes.
export function usePageCounts(ids: readonly string[]): ReadonlyMap<string, number> | undefined {
  const key = ids.join('\n');
  return useLiveQuery(async () => {
    const counts = new Map<string, number>();
    for (const id of key ? key.split('\n') : []) counts.set(id, await db.pages.where('notebookId').equals(id).count());
    return counts;
  }, [key]);
}

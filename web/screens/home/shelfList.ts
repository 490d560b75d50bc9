// The shelf's order and search rules.

import type { Notebook } from '../../data/types';
import { HOME_SORT_KEY, SORT_OPTIONS, TITLE_LONG_AFTER, TITLE_LONGER_AFTER } from './constants';

export type HomeSort = (typeof SORT_OPTIONS)[number]['value'];

/** The stored shelf order; "recent" for a missing, other or unreadable value. */
export function readHomeSort(): HomeSort {
  try {
    const stored = localStorage.getItem(HOME_SORT_KEY);
    return SORT_OPTIONS.find((option) => option.value === stored)?.value ?? 'recent';
  } catch {
    return 'recent';
  }
}

export function storeHomeSort(sort: HomeSort): void {
  try {
    localStorage.setItem(HOME_SORT_KEY, sort);
  } catch {
    // The order then starts as "recent" at the next mount.
  }
}

const byName = new Intl.Collator(undefined, { sensitivity: 'base' });

const SORTS: Record<HomeSort, (a: Notebook, b: Notebook) => number> = {
  name: (a, b) => byName.compare(a.title, b.title),
  created: (a, b) => b.createdAt - a.createdAt,
  recent: (a, b) => (b.lastOpenedAt ?? b.updatedAt) - (a.lastOpenedAt ?? a.updatedAt),
};

/**
 * The notebooks not in the trash whose title or owner contains the search
 * (ignoring case), in the shelf order; equal keys keep the given order.
 */
export function shelfList(notebooks: readonly Notebook[], search: string, sort: HomeSort): Notebook[] {
  const query = search.trim().toLowerCase();
  const shown = notebooks.filter(
    (nb) =>
      nb.deletedAt === undefined &&
      (query === '' || nb.title.toLowerCase().includes(query) || nb.owner.toLowerCase().includes(query)),
  );
  return shown.sort(SORTS[sort]);
}

/** The size class of a shelf title. */
export function titleClass(title: string): '' | 'long' | 'longer' {
  if (title.length > TITLE_LONGER_AFTER) return 'longer';
  if (title.length > TITLE_LONG_AFTER) return 'long';
  return '';
}

import Dexie, { type EntityTable } from 'dexie';
import { DB_NAME, DB_SCHEMA, DB_SCHEMA_V2 } from './constants';
import type { BookkeepingEntry, Notebook, Page } from './types';

/** The one database of notebooks and pages. It opens on its first query. */
export const db = new Dexie(DB_NAME) as Dexie & {
  notebooks: EntityTable<Notebook, 'id'>;
  pages: EntityTable<Page, 'id'>;
  bookkeeping: EntityTable<BookkeepingEntry, 'key'>;
};

// Version 1 with no upgrade steps: an existing database must open unchanged.
db.version(1).stores(DB_SCHEMA);
// Version 2 only adds a table: the notebooks and pages stay as they are.
db.version(2).stores(DB_SCHEMA_V2);

/**
 * Whether `error` came from the browser's storage (a full disk, a closed or
 * broken database) rather than from the data being written.
 */
export function isStorageFailure(error: unknown): boolean {
  return error instanceof Dexie.DexieError || error instanceof DOMException;
}

import Dexie, { type EntityTable } from 'dexie';
import { DB_NAME, DB_SCHEMA } from './constants';
import type { Notebook, Page } from './types';

/// The one database of notebooks and pages. It opens on its first query.
export const db = new Dexie(DB_NAME) as Dexie & {
  notebooks: EntityTable<Notebook, 'id'>;
  pages: EntityTable<Page, 'id'>;
};

// Version 1 with no upgrade steps: an existing database must open unchanged.
db.version(1).stores(DB_SCHEMA);

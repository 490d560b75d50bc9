// Unit tests of the store run on fake-indexeddb. jsdom's Blob does not survive
// the structured clone that IndexedDB applies, so Node's own Blob stands in.
// Import this first in a test file, before anything that loads the database.
import { Blob as NodeBlob } from 'node:buffer';
import 'fake-indexeddb/auto';
import { db } from '../data/db';

globalThis.Blob = NodeBlob as unknown as typeof Blob;

/// Empties both tables; call before each test.
export async function resetStore(): Promise<void> {
  await db.transaction('rw', db.notebooks, db.pages, async () => {
    await db.notebooks.clear();
    await db.pages.clear();
  });
}

// Unit tests of the store run on fake-indexeddb. jsdom's Blob does not survive
// the structured clone that IndexedDB applies, so Node's own Blob stands in.
// Import this first in a test file, before anything that loads the database.
import { Blob as NodeBlob } from 'node:buffer';
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, vi } from 'vitest';
import { db } from '../data/db';

globalThis.Blob = NodeBlob as unknown as typeof Blob;

/** Empties every table; call before each test. */
export async function resetStore(): Promise<void> {
  await db.transaction('rw', db.notebooks, db.pages, db.bookkeeping, async () => {
    await db.notebooks.clear();
    await db.pages.clear();
    await db.bookkeeping.clear();
  });
}

let clock = 1_000_000;

/**
 * Fakes only Date (the fake database keeps its own timers) for each test of
 * the file, starting from an empty store.
 */
export function useStoreWithClock(): void {
  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    tick();
    localStorage.clear();
    await resetStore();
  });
  afterEach(() => vi.useRealTimers());
}

/** Moves the faked clock on by one second and returns the new time. */
export function tick(): number {
  clock += 1000;
  vi.setSystemTime(clock);
  return clock;
}

import { resetStore } from '../../test/fakeIndexedDb';
import { render, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { db } from '../../data/db';
import type { Notebook } from '../../data/types';

const notebook = (title: string, updatedAt: number): Notebook =>
  ({ id: title, title, owner: '', startDate: '', theme: 'classic', createdAt: updatedAt, updatedAt }) as Notebook;

// Each test loads the module afresh: the early read is the launch's, once.
async function launch() {
  vi.resetModules();
  return import('./homeQueries');
}

/** The titles each render of a shelf reader saw, in order. */
async function shelfRenders(queries: Awaited<ReturnType<typeof launch>>): Promise<string[][]> {
  const seen: string[][] = [];
  function Shelf() {
    const list = queries.useAllNotebooks();
    seen.push(list ? list.map((nb) => nb.title) : ['(none yet)']);
    return null;
  }
  render(<Shelf />);
  await waitFor(() => expect(seen.at(-1)).not.toEqual(['(none yet)']));
  return seen;
}

beforeEach(async () => {
  await resetStore();
  await db.notebooks.bulkAdd([notebook('Older', 1), notebook('Newer', 2)]);
});

describe('the shelf read at launch', () => {
  it('is in the first render of the home screen', async () => {
    const queries = await launch();
    queries.startShelfEarly();
    await new Promise((resolve) => setTimeout(resolve, 50));
    const seen = await shelfRenders(queries);
    expect(seen[0]).toEqual(['Newer', 'Older']);
  });

  it('is dropped when the store is written before the home screen renders, and shows only once', async () => {
    const queries = await launch();
    queries.startShelfEarly();
    await new Promise((resolve) => setTimeout(resolve, 50));
    await db.notebooks.update('Older', { title: 'Renamed', updatedAt: 3 });
    const seen = await shelfRenders(queries);
    expect(seen.flat()).not.toContain('Older');
    expect(seen.at(-1)).toEqual(['Renamed', 'Newer']);
    // A home screen shown again reads afresh.
    const again = await shelfRenders(queries);
    expect(again[0]).toEqual(['(none yet)']);
  });

  it('settles once it is in, so that a render after it holds the notebooks newest first', async () => {
    // Alike stamps come in the order the stamp index gives walked backwards.
    await db.notebooks.bulkAdd([notebook('Tied A', 5), notebook('Tied B', 5)]);
    const queries = await launch();
    await queries.startShelfEarly();
    const seen = await shelfRenders(queries);
    const walkedBack = (await db.notebooks.orderBy('updatedAt').reverse().toArray()).map((nb) => nb.title);
    expect(seen[0]).toEqual(walkedBack);
    expect(seen[0]).toEqual(['Tied B', 'Tied A', 'Newer', 'Older']);
  });

  it.each([
    ['fails', () => Promise.reject(new Error('the disk is full'))],
    ['does not answer', () => new Promise<never>(() => undefined)],
  ])('settles when the store %s, and the home screen reads for itself', async (_, answer) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const queries = await launch();
      const { SHELF_EARLY_WAIT_MS } = await import('./constants');
      // The store the freshly loaded module reads.
      const { db: launched } = await import('../../data/db');
      const read = vi.spyOn(launched.notebooks, 'orderBy').mockReturnValueOnce({ toArray: answer } as never);
      const settled = vi.fn();
      void queries.startShelfEarly().then(settled);
      await vi.advanceTimersByTimeAsync(SHELF_EARLY_WAIT_MS);
      expect(settled).toHaveBeenCalled();
      expect(read).toHaveBeenCalledTimes(1);
      read.mockRestore();
      vi.useRealTimers();
      const seen = await shelfRenders(queries);
      expect(seen.at(-1)).toEqual(['Newer', 'Older']);
    } finally {
      vi.useRealTimers();
    }
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NoteEdits, type NoteChanges } from './noteEdits';

function rig() {
  const writes: [string, NoteChanges][] = [];
  const written: string[] = [];
  let fail = false;
  let busy = 0;
  const edits = new NoteEdits({
    write: async (id, changes) => {
      writes.push([id, changes]);
      if (fail) throw new Error('write failed');
    },
    written: (id) => written.push(id),
    track: (promise) => {
      busy++;
      void promise.finally(() => busy--);
      return promise;
    },
  });
  return { edits, writes, written, failing: (on: boolean) => (fail = on), busy: () => busy };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('NoteEdits', () => {
  it('writes the merged edits once, 700 ms after the last', async () => {
    const r = rig();
    r.edits.edit('n', { text: 'a' });
    await vi.advanceTimersByTimeAsync(500);
    r.edits.edit('n', { text: 'ab', height: 190 });
    await vi.advanceTimersByTimeAsync(699);
    expect(r.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.writes).toEqual([['n', { text: 'ab', height: 190 }]]);
    expect(r.written).toEqual(['n']);
  });

  it('writes at once on a flush', async () => {
    const r = rig();
    r.edits.edit('n', { text: 'a' });
    r.edits.edit('m', { text: 'b' });
    r.edits.flushAll();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes).toEqual([
      ['n', { text: 'a' }],
      ['m', { text: 'b' }],
    ]);
  });

  it('keeps a failed write pending under newer edits and retries it', async () => {
    const r = rig();
    r.failing(true);
    r.edits.edit('n', { text: 'a', height: 190 });
    r.edits.flush('n');
    await vi.advanceTimersByTimeAsync(0);
    expect(r.edits.has('n')).toBe(true);
    r.failing(false);
    r.edits.edit('n', { text: 'ab' });
    r.edits.flush('n');
    await vi.advanceTimersByTimeAsync(0);
    expect(r.writes.at(-1)).toEqual(['n', { text: 'ab', height: 190 }]);
    expect(r.edits.has('n')).toBe(false);
  });

  it('retries a failed write after a delay', async () => {
    const r = rig();
    r.failing(true);
    r.edits.edit('n', { text: 'a' });
    r.edits.flush('n');
    await vi.advanceTimersByTimeAsync(0);
    // The save state shows the text as not yet saved.
    expect(r.busy()).toBe(1);
    r.failing(false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.writes).toHaveLength(2);
    expect(r.written).toEqual(['n']);
    expect(r.busy()).toBe(0);
  });

  it('hands pending edits over unwritten', async () => {
    const r = rig();
    r.edits.edit('n', { text: 'moving' });
    expect(r.edits.take('n')).toEqual({ text: 'moving' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.writes).toEqual([]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InkSaver, unsettledInk } from './inkSaver';

// A saver whose encodings and writes finish only when the test says so.
function rig(pageId = `page-${Math.random()}`) {
  let drawing = 'a';
  const encodes: { resolve: () => void; drawing: string }[] = [];
  const writes: { blob: Blob; resolve: () => void; reject: () => void }[] = [];
  const stored: string[] = [];
  let busy = 0;
  const saver = new InkSaver({
    pageId,
    encode: () =>
      new Promise<Blob>((resolve) => {
        const at = drawing;
        encodes.push({ drawing: at, resolve: () => resolve(new Blob([at])) });
      }),
    write: (blob) =>
      new Promise<void>((resolve, reject) => {
        writes.push({
          blob,
          resolve: () => {
            void blob.text().then((t) => stored.push(t));
            resolve();
          },
          reject: () => reject(new Error('write failed')),
        });
      }),
    track: (promise) => {
      busy++;
      void promise.finally(() => busy--);
      return promise;
    },
  });
  const settle = () => vi.advanceTimersByTimeAsync(0);
  return {
    saver,
    pageId,
    encodes,
    writes,
    stored,
    busy: () => busy,
    draw: (d: string) => (drawing = d),
    settle,
    // Finishes the oldest open encoding and its write.
    async finishNext(ok = true) {
      encodes.shift()!.resolve();
      await settle();
      const write = writes.shift()!;
      if (ok) write.resolve();
      else write.reject();
      await settle();
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('InkSaver', () => {
  it('runs one save at a time and then the newest drawing once', async () => {
    const r = rig();
    r.saver.request();
    r.draw('b');
    r.saver.request();
    r.draw('c');
    r.saver.request();
    expect(r.encodes).toHaveLength(1);
    await r.finishNext();
    // The two later requests are one save, of the drawing as it stands now.
    expect(r.encodes.map((e) => e.drawing)).toEqual(['c']);
    await r.finishNext();
    expect(r.stored).toEqual(['a', 'c']);
    expect(r.encodes).toHaveLength(0);
  });

  it('counts a save from the request until the drawing is stored', async () => {
    const r = rig();
    r.saver.request();
    expect(r.busy()).toBe(1);
    r.saver.request();
    expect(r.busy()).toBe(1);
    await r.finishNext();
    expect(r.busy()).toBe(1);
    await r.finishNext();
    expect(r.busy()).toBe(0);
  });

  it('keeps a failed drawing pending and writes it after the delay', async () => {
    const r = rig();
    r.saver.request();
    await r.finishNext(false);
    expect(r.busy()).toBe(1);
    await vi.advanceTimersByTimeAsync(1999);
    expect(r.encodes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await r.finishNext();
    expect(r.stored).toEqual(['a']);
    expect(r.busy()).toBe(0);
  });

  it.each([
    ['the next change', (s: InkSaver) => s.request()],
    ['a flush', (s: InkSaver) => s.flush()],
    ['closing the layer', (s: InkSaver) => s.dispose()],
  ])('retries a failed drawing at once on %s', async (_name, act) => {
    const r = rig();
    r.saver.request();
    await r.finishNext(false);
    r.draw('b');
    act(r.saver);
    expect(r.encodes.map((e) => e.drawing)).toEqual(['b']);
    await r.finishNext();
    expect(r.stored).toEqual(['b']);
    expect(r.busy()).toBe(0);
  });

  it('retries at once when the drawing changed while the failing save ran', async () => {
    const r = rig();
    r.saver.request();
    r.draw('b');
    r.saver.request();
    await r.finishNext(false);
    expect(r.encodes.map((e) => e.drawing)).toEqual(['b']);
  });

  it('lets a closed layer give up once a later layer of the page has saved', async () => {
    const r = rig();
    r.saver.request();
    r.saver.dispose();
    await r.finishNext(false);
    const later = rig(r.pageId);
    later.saver.request();
    await later.finishNext();
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.encodes).toHaveLength(0);
    expect(r.busy()).toBe(0);
  });

  it('hands the drawing being saved to a layer mounted meanwhile', async () => {
    const r = rig();
    expect(unsettledInk(r.pageId)).toBeNull();
    r.saver.request();
    r.saver.dispose();
    const carried = unsettledInk(r.pageId)!;
    await r.finishNext();
    expect(await (await carried)!.text()).toBe('a');
    expect(unsettledInk(r.pageId)).toBeNull();
  });
});

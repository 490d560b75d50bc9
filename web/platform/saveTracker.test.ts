import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../test/deferred';
import { NOTEBOOK_FLUSH_EVENT } from './constants';
import { createSaveTracker, flushPendingSaves } from './saveTracker';


describe('save tracking', () => {
  it('stays busy until both of two saves settle, also when one fails', async () => {
    const busy: boolean[] = [];
    const tracker = createSaveTracker((b) => busy.push(b));
    const a = deferred<string>();
    const b = deferred();
    const tracked = tracker.track(a.promise);
    const failing = tracker.track(b.promise);
    b.reject(new Error('disk full'));
    await expect(failing).rejects.toThrow('disk full');
    expect(busy).toEqual([true]);
    a.resolve('written');
    await expect(tracked).resolves.toBe('written');
    await tracker.settled();
    expect(busy).toEqual([true, false]);
  });

  it('flushes: waits for saves that editors start on the event, even a task later', async () => {
    const tracker = createSaveTracker(() => undefined);
    const saves = [deferred(), deferred()];
    const onFlush = vi.fn(() => {
      void tracker.track(saves[0].promise);
      setTimeout(() => void tracker.track(saves[1].promise), 0);
    });
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, onFlush);
    let done = false;
    const flushing = flushPendingSaves(tracker).then(() => (done = true));
    expect(onFlush).toHaveBeenCalledOnce();
    saves[0].resolve();
    await new Promise((r) => setTimeout(r, 5));
    expect(done).toBe(false);
    saves[1].resolve();
    await flushing;
    window.removeEventListener(NOTEBOOK_FLUSH_EVENT, onFlush);
  });
});

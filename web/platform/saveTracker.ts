import { NOTEBOOK_FLUSH_EVENT } from './constants';

export interface SaveTracker {
  /**
   * Counts `promise` as a running save until it settles; gives its value and
   * lets its failure through.
   */
  track<T>(promise: Promise<T>): Promise<T>;
  /**
   * Resolves once no tracked save is running, including saves started while
   * waiting.
   */
  settled(): Promise<void>;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * `onBusy` hears true when the first save starts and false when the last one
 * settles.
 */
export function createSaveTracker(onBusy: (busy: boolean) => void): SaveTracker {
  const running = new Set<Promise<unknown>>();
  return {
    track<T>(promise: Promise<T>): Promise<T> {
      const entry = promise.then(
        () => undefined,
        () => undefined,
      );
      running.add(entry);
      if (running.size === 1) onBusy(true);
      void entry.then(() => {
        running.delete(entry);
        if (running.size === 0) onBusy(false);
      });
      return promise;
    },
    async settled() {
      while (running.size > 0) await Promise.all(running);
    },
  };
}

/**
 * Asks every open editor to write its pending text, then waits for all
 * tracked saves. Editors may start a save a task after the event (once their
 * own awaits ran), so the wait starts one task later.
 */
export async function flushPendingSaves(tracker: SaveTracker): Promise<void> {
  window.dispatchEvent(new Event(NOTEBOOK_FLUSH_EVENT));
  await nextTask();
  await tracker.settled();
}

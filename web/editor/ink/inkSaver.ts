import { INK_RETRY_MS } from './constants';

export interface InkSaverDeps {
  pageId: string;
  /**
   * The drawing as it stands, as a PNG; the canvas is kept by reference, so
   * this works after the layer has gone too.
   */
  encode: () => Promise<Blob>;
  write: (blob: Blob) => Promise<void>;
  /** Counts a promise as a running save (the application's save state). */
  track: <T>(promise: Promise<T>) => Promise<T>;
}

// The newest save started per page, so a closed layer retries a failed write
// only while no later layer of the page has saved since.
const latestSave = new Map<string, number>();
let saveCount = 0;
// Per page, the drawing that the save under way or failed last carries: a
// layer mounted meanwhile starts from it instead of the record, which may not
// hold it yet.
const unsettled = new Map<string, Promise<Blob | null>>();

/** The drawing a page's earlier layer is still saving, or null when none is. */
export function unsettledInk(pageId: string): Promise<Blob | null> | null {
  return unsettled.get(pageId) ?? null;
}

/**
 * Saves one page's drawing: one encoding and write at a time, and a request
 * made meanwhile runs once the running one ends, on the canvas as it then
 * stands, so saves land in order. From the request until the drawing is
 * stored the save state shows a save running. A failed write stays pending:
 * it is tried again on the next request, on a flush, when the layer closes
 * and after a delay.
 */
export class InkSaver {
  private dirty = false;
  private running = false;
  private disposed = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private settleTracked: (() => void) | null = null;

  constructor(private readonly deps: InkSaverDeps) {}

  /** The drawing changed: store it. */
  request(): void {
    this.dirty = true;
    this.track();
    this.pump();
  }

  /** Writes a pending drawing now. */
  flush(): void {
    if (this.dirty) this.pump();
  }

  /** The layer is closing: a pending drawing is written now. */
  dispose(): void {
    this.disposed = true;
    this.flush();
  }

  private track(): void {
    if (this.settleTracked) return;
    void this.deps.track(new Promise<void>((resolve) => (this.settleTracked = resolve)));
  }

  private settle(): void {
    this.settleTracked?.();
    this.settleTracked = null;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private pump(): void {
    if (this.running || !this.dirty) return;
    this.clearTimer();
    this.running = true;
    this.dirty = false;
    const { pageId } = this.deps;
    const id = ++saveCount;
    latestSave.set(pageId, id);
    let resolveInk: (blob: Blob | null) => void = () => {};
    const carried = new Promise<Blob | null>((resolve) => (resolveInk = resolve));
    unsettled.set(pageId, carried);
    void (async () => {
      let blob: Blob | null = null;
      let ok = false;
      try {
        blob = await this.deps.encode();
        await this.deps.write(blob);
        ok = true;
      } catch {
        // kept pending below
      }
      resolveInk(blob);
      this.running = false;
      if (ok) {
        if (unsettled.get(pageId) === carried) unsettled.delete(pageId);
        if (latestSave.get(pageId) === id) latestSave.delete(pageId);
        if (this.dirty) this.pump();
        else this.settle();
      } else {
        this.failed(id);
      }
    })();
  }

  private failed(id: number): void {
    const { pageId } = this.deps;
    if (this.disposed && latestSave.get(pageId) !== id) {
      // A later layer of the page saved since: its drawing is the newer one.
      this.settle();
      return;
    }
    const changedMeanwhile = this.dirty;
    this.dirty = true;
    if (changedMeanwhile) this.pump();
    else this.timer = setTimeout(() => this.retry(id), INK_RETRY_MS);
  }

  private retry(id: number): void {
    this.timer = null;
    if (this.disposed && latestSave.get(this.deps.pageId) !== id) {
      this.settle();
      return;
    }
    this.pump();
  }
}

import { SAVE_DELAY_MS, SAVE_MAX_WAIT_MS, SAVE_RETRY_MS } from './constants';
import { mergePageText } from './mergePageText';
import { pageSchema } from '../document/schema';
import { reportUnsavedPageText } from './unsavedPageText';

export interface PageTextSaverDeps {
  pageId: string;
  /**
   * The page's stored text when the editor was made from it, and the
   * record's `updatedAt` then.
   */
  base: string;
  baseAt: number;
  /** Writes the page's text to the store. */
  write: (html: string) => Promise<void>;
  /**
   * Writes the text only while the record still holds `expected`; resolves
   * to whether it wrote.
   */
  writeIfUnchanged: (expected: string, html: string) => Promise<boolean>;
  /** The record's text now; null when the page is gone. */
  read: () => Promise<string | null>;
  /** Counts a promise as a running save (the application's save state). */
  track: <T>(promise: Promise<T>) => Promise<T>;
  /** The live editor's HTML; null once the editor is gone. */
  html: () => string | null;
}

/** A closed editor's unsaved text met newer text of its page in the same place. */
class PageTextConflict extends Error {}

// The saver of each page with a live editor, and for each page the pages
// that took text from it since it last wrote.
const liveSavers = new Map<string, PageTextSaver>();
const takenBy = new Map<string, Set<string>>();

/**
 * Text moved from one page's editor into another's. The page it left is
 * not written before the page that took it: a kill in between would leave
 * the text stored on neither.
 */
export function noteTextMoved(fromPageId: string, toPageId: string): void {
  let taking = takenBy.get(fromPageId);
  if (!taking) takenBy.set(fromPageId, (taking = new Set()));
  taking.add(toPageId);
}

/** Writes, first, the pending text of the pages that took text from `pageId`. */
function writeTakersOf(pageId: string): void {
  const taking = takenBy.get(pageId);
  takenBy.delete(pageId);
  taking?.forEach((id) => liveSavers.get(id)?.flush());
}

// The newest write started per page, so that a failed write is retried only
// while no later write of the same page carries newer text.
const latestWrite = new Map<string, number>();
let writeCount = 0;

/**
 * Saves one page editor's text: 400 ms after the last change, but no later
 * than a second after the first unwritten one (typing without a pause is
 * still stored), at once on a flush and when the editor closes. A write
 * that fails leaves the text pending: it is written again on the next
 * change, on a flush and after a short delay, and the save state stays
 * "saving" until it is written.
 */
export class PageTextSaver {
  private dirty = false;
  // When the oldest change not yet taken for a write was made.
  private dirtySince: number | null = null;
  private disposed = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  // The text last taken from the editor, for a retry once it is gone.
  private lastHtml: string | null = null;
  // The text the record is known to hold: what the editor was made from,
  // took in since, or wrote.
  private base: string;
  // The newest state of the record that the editor holds: the one it took
  // in, or the one its own newest write makes.
  private knownAt: number;
  private failedWrite = 0;
  // Writes started and not yet settled: until they land, the record may
  // still hold text older than the editor's.
  private writing = 0;
  // Settles the tracked promise that stands for text not yet written.
  private settleUnwritten: (() => void) | null = null;

  constructor(private readonly deps: PageTextSaverDeps) {
    this.base = deps.base;
    this.knownAt = deps.baseAt;
    liveSavers.set(deps.pageId, this);
  }

  /**
   * Whether a copy of the record stamped `updatedAt` may come into the
   * editor: no text of the editor waits to be written, and the copy is
   * newer than what the editor holds. The page list can hand over a copy
   * older than a write that has started; taken in, it would put back text
   * that the editor has since moved to another page.
   */
  takesIn(updatedAt: number): boolean {
    return !this.dirty && !this.holds(updatedAt);
  }

  /** Whether the editor holds the record as stamped `updatedAt`, or newer. */
  holds(updatedAt: number): boolean {
    return updatedAt <= this.knownAt;
  }

  /** The editor took in the record's text `html`, stamped `updatedAt`. */
  adopted(html: string, updatedAt: number): void {
    this.base = html;
    this.knownAt = Math.max(this.knownAt, updatedAt);
  }

  /** True while some of the text is not yet in the store, written or not. */
  get pending(): boolean {
    return this.dirty || this.writing > 0;
  }

  /**
   * The text changed: write it 400 ms after the last change. The HTML is
   * taken when the timer fires, not on every keystroke.
   */
  changed(): void {
    this.dirty = true;
    const now = Date.now();
    this.dirtySince ??= now;
    this.arm(Math.max(0, Math.min(SAVE_DELAY_MS, this.dirtySince + SAVE_MAX_WAIT_MS - now)));
  }

  /** Writes pending text now, counted in the save state. */
  flush(): void {
    if (this.dirty) this.save(true);
  }

  /**
   * The editor is closing: pending text is written now, outside the save
   * state; a failure is still retried.
   */
  dispose(): void {
    if (this.dirty) this.save(false);
    else this.clearTimer();
    this.disposed = true;
    if (liveSavers.get(this.deps.pageId) === this) liveSavers.delete(this.deps.pageId);
  }

  private arm(delay: number): void {
    this.clearTimer();
    this.timer = setTimeout(() => this.timerFired(), delay);
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private timerFired(): void {
    this.timer = null;
    // A closed editor retries only while its text is still the newest.
    if (this.disposed && latestWrite.get(this.deps.pageId) !== this.failedWrite) {
      this.settle();
      return;
    }
    if (this.disposed) this.retryClosed();
    else this.save(true);
  }

  /**
   * The retry of a closed editor's text writes only over the text the
   * editor was made from; over newer text (the flow moved some into or out
   * of the page meanwhile) it writes both changes together, or, when they
   * meet, nothing: the text goes to the user instead.
   */
  private retryClosed(): void {
    const html = this.lastHtml;
    if (html === null) return;
    this.dirty = false;
    this.dirtySince = null;
    const id = ++writeCount;
    latestWrite.set(this.deps.pageId, id);
    const attempt = (async () => {
      if (await this.deps.writeIfUnchanged(this.base, html)) return html;
      const present = await this.deps.read();
      if (present === null) return null;
      const merged = mergePageText(pageSchema(), this.base, html, present);
      if (merged !== null && (await this.deps.writeIfUnchanged(present, merged))) return merged;
      throw new PageTextConflict();
    })();
    this.writing++;
    this.deps.track(attempt).then(
      (written) => {
        this.writing--;
        if (written !== null) this.base = written;
        this.written(id);
      },
      (error: unknown) => {
        this.writing--;
        if (!(error instanceof PageTextConflict)) return this.failed(id);
        reportUnsavedPageText({ pageId: this.deps.pageId, html });
        this.written(id);
      },
    );
  }

  private save(tracked: boolean): void {
    this.clearTimer();
    // The takers' writes start first, so the store commits them first.
    writeTakersOf(this.deps.pageId);
    const html = (this.disposed ? null : this.deps.html()) ?? this.lastHtml;
    if (html === null) return;
    this.lastHtml = html;
    this.dirty = false;
    this.dirtySince = null;
    const id = ++writeCount;
    latestWrite.set(this.deps.pageId, id);
    // The record's stamp of this write is taken no earlier than now.
    this.knownAt = Math.max(this.knownAt, Date.now());
    let write: Promise<void>;
    try {
      write = this.deps.write(html);
    } catch (error) {
      write = Promise.reject(error);
    }
    this.writing++;
    (tracked ? this.deps.track(write) : write).then(
      () => {
        this.writing--;
        this.base = html;
        this.written(id);
      },
      () => {
        this.writing--;
        this.failed(id);
      },
    );
  }

  private written(id: number): void {
    if (latestWrite.get(this.deps.pageId) === id) latestWrite.delete(this.deps.pageId);
    if (!this.dirty) this.settle();
  }

  private failed(id: number): void {
    // A later write carries newer text and decides for itself.
    if (latestWrite.get(this.deps.pageId) !== id) return;
    this.dirty = true;
    this.failedWrite = id;
    if (!this.settleUnwritten) {
      void this.deps.track(new Promise<void>((resolve) => (this.settleUnwritten = resolve)));
    }
    if (this.timer === null) this.arm(SAVE_RETRY_MS);
  }

  private settle(): void {
    this.settleUnwritten?.();
    this.settleUnwritten = null;
  }
}

import type { StickyNote } from '../../data/types';
import { NOTE_RETRY_MS, NOTE_SAVE_DELAY_MS } from './constants';

export type NoteChanges = Partial<Pick<StickyNote, 'text' | 'height'>>;

export interface NoteEditsDeps {
  /** Stores the changes on the note; rejects when the write failed. */
  write: (noteId: string, changes: NoteChanges) => Promise<void>;
  /** The note has nothing left to write. */
  written: (noteId: string) => void;
  /** Counts a promise as a running save (the application's save state). */
  track: <T>(promise: Promise<T>) => Promise<T>;
}

interface Pending {
  changes: NoteChanges;
  timer: ReturnType<typeof setTimeout> | null;
}

/**
 * Sticky-note edits not yet stored, per note: written 700 ms after the last
 * edit, or at once on a flush. A failed write stays pending under any newer
 * edits and is tried again on the next edit, a flush, or after a delay; the
 * save state shows a save running until it is stored.
 */
export class NoteEdits {
  private readonly pending = new Map<string, Pending>();
  private settleUnwritten: (() => void) | null = null;

  constructor(private readonly deps: NoteEditsDeps) {}

  edit(noteId: string, changes: NoteChanges): void {
    const entry = this.entry(noteId);
    entry.changes = { ...entry.changes, ...changes };
    this.arm(noteId, entry, NOTE_SAVE_DELAY_MS);
  }

  has(noteId: string): boolean {
    return this.pending.has(noteId);
  }

  /** Writes the note's pending changes now. */
  flush(noteId: string): void {
    const entry = this.pending.get(noteId);
    if (!entry) return;
    this.clearTimer(entry);
    this.pending.delete(noteId);
    this.deps.write(noteId, entry.changes).then(
      () => {
        if (!this.pending.has(noteId)) this.deps.written(noteId);
        if (this.pending.size === 0) this.settle();
      },
      () => {
        if (!this.settleUnwritten) {
          void this.deps.track(new Promise<void>((resolve) => (this.settleUnwritten = resolve)));
        }
        // Newer edits win over the failed ones.
        const again = this.entry(noteId);
        again.changes = { ...entry.changes, ...again.changes };
        if (again.timer === null) this.arm(noteId, again, NOTE_RETRY_MS);
      },
    );
  }

  flushAll(): void {
    for (const id of [...this.pending.keys()]) this.flush(id);
  }

  /**
   * Takes the note's pending changes away, unwritten (the note moves with them
   * or is deleted).
   */
  take(noteId: string): NoteChanges | undefined {
    const entry = this.pending.get(noteId);
    if (!entry) return undefined;
    this.clearTimer(entry);
    this.pending.delete(noteId);
    if (this.pending.size === 0) this.settle();
    return entry.changes;
  }

  private settle(): void {
    this.settleUnwritten?.();
    this.settleUnwritten = null;
  }

  private entry(noteId: string): Pending {
    let entry = this.pending.get(noteId);
    if (!entry) {
      entry = { changes: {}, timer: null };
      this.pending.set(noteId, entry);
    }
    return entry;
  }

  private arm(noteId: string, entry: Pending, delay: number): void {
    this.clearTimer(entry);
    entry.timer = setTimeout(() => {
      entry.timer = null;
      this.flush(noteId);
    }, delay);
  }

  private clearTimer(entry: Pending): void {
    if (entry.timer !== null) clearTimeout(entry.timer);
    entry.timer = null;
  }
}

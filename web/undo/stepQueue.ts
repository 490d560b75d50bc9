// Undo and redo, one step at a time: the newest step (of a kind, on some
// pages, when asked so) is taken with its group, each of its pages is
// brought on screen, and each entry is applied; what cannot be applied now
// is kept for later.

import { TARGET_WAIT_STEPS, TARGET_WAIT_STEP_MS } from './constants';
import { applyJournalEntry } from './applyEntry';
import { followAllHistories } from './editorEntries';
import { targetOf } from './entries';
import {
  liveEditor,
  nextSeq,
  notify,
  undoState,
  type Direction,
  type EntryKind,
  type JournalEntry,
  type PageOpener,
} from './journalState';
import { findCandidate, putBack, storedTextReady, takeSet } from './stepSet';

export function setPageOpener(next: PageOpener | null | undefined) {
  undoState.opener = next ?? undefined;
}

function queueStep(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  const run = () => stepJournal(direction, kind, pageIds);
  undoState.stepsUnderWay++;
  const step = undoState.stepQueue.then(run, run);
  const done = () => {
    undoState.stepsUnderWay--;
  };
  step.then(done, done);
  undoState.stepQueue = step.catch(() => undefined);
  return step;
}

/** Whether an undo or redo asked for is not done yet. */
export const stepUnderWay = (): boolean => undoState.stepsUnderWay > 0;

/**
 * Whether a new step on these pages (on any page when none are named)
 * would now throw away steps to redo: one of them has one, or an undo or
 * redo is under way.
 */
export function newStepDropsRedo(pageIds?: string[]): boolean {
  if (stepUnderWay()) return true;
  if (!pageIds) return [...undoState.journals.values()].some((journal) => journal.redo.length > 0);
  return pageIds.some((id) => (undoState.journals.get(id)?.redo.length ?? 0) > 0);
}

export const undoLatest = () => queueStep('undo');
export const redoLatest = () => queueStep('redo');

/** Undoes the newest step of `kind` on the given pages (with its group). */
export const undoLatestOfKind = (kind: EntryKind, pageIds: string[]) => queueStep('undo', kind, pageIds);

function isReady(pageId: string, kind: EntryKind): boolean {
  const journal = undoState.journals.get(pageId);
  if (!journal) return false;
  if (kind === 'text') return liveEditor(pageId) !== undefined;
  if (kind === 'ink') return journal.ink !== undefined;
  return true;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function waitForTarget(pageId: string, kind: EntryKind, entry: JournalEntry): Promise<boolean> {
  if (!undoState.journals.has(pageId)) return false;
  // Moved text on a page off screen is put back in its record, where it is.
  if (entry.stored && !liveEditor(pageId)) return true;
  const { opener } = undoState;
  if (!opener) {
    if (isReady(pageId, kind)) return true;
  } else {
    // Even a ready target is brought on screen: the user sees what is undone.
    try {
      await opener(pageId);
    } catch {
      // readiness is judged after the waits
    }
  }
  for (let step = 0; !isReady(pageId, kind); step++) {
    if (step >= TARGET_WAIT_STEPS) return false;
    await pause(TARGET_WAIT_STEP_MS);
  }
  return true;
}

async function stepJournal(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  // Both sides of every move of text must be on record before one is
  // reverted. Moved text the notebook view has yet to write gets a while.
  for (let step = 0; undoState.unclaimedFlows.size > 0 && step < TARGET_WAIT_STEPS; step++) {
    await pause(TARGET_WAIT_STEP_MS);
  }
  // Text never claimed by then is not waited for again.
  undoState.unclaimedFlows.clear();
  while (undoState.flowWrites.size > 0) await Promise.allSettled([...undoState.flowWrites]);
  for (;;) {
    followAllHistories();
    const candidate = findCandidate(direction, kind, pageIds);
    if (!candidate) return false;
    const set = takeSet(candidate, direction);
    const drops = new Map(set.map(({ pageId }) => [pageId, undoState.journals.get(pageId)?.drops ?? 0]));
    if (!(await storedTextReady(set, direction))) {
      putBack(set, direction);
      notify();
      return false;
    }
    let applied = false;
    try {
      for (let i = 0; i < set.length; i++) {
        const { pageId, entry } = set[i];
        const ready = await waitForTarget(pageId, entry.kind, entry);
        const journal = undoState.journals.get(pageId);
        const result = journal && ready ? await applyJournalEntry(pageId, journal, entry, direction) : 'failed';
        // An event with nothing left to change has no step to keep.
        if (result === 'gone') continue;
        // The page opened for this step without its kept history, and its
        // text entries went: one held by the step goes with them, else no
        // editor could ever take it and every later step would stop on it.
        if (result === 'failed' && entry.kind === 'text' && journal && (journal.drops ?? 0) !== drops.get(pageId)) {
          continue;
        }
        if (journal && result === 'applied') {
          targetOf(journal, direction).push({
            kind: entry.kind,
            seq: nextSeq(),
            ref: entry.ref,
            grp: entry.grp,
            stored: entry.stored,
          });
          applied = true;
        } else if (journal && entry.kind === 'text' && (direction === 'redo' || set.length > 1 || entry.stored)) {
          // Text that cannot be put back now is never given up, nor a part
          // of a step (the other side of moved text): the step stops here
          // and keeps the rest for later.
          putBack(set.slice(i), direction);
          return applied;
        }
      }
    } finally {
      notify();
    }
    if (applied) return true;
  }
}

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
  type Outcome,
  type PageOpener,
} from './journalState';
import { changedSince, putBack, storedTextReady, takeNextSet, type Located } from './stepSet';
import { applyInEditor } from './textStep';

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

// Even a ready target is brought on screen: the user sees what is undone.
async function bringOnScreen(pageId: string) {
  try {
    await undoState.opener?.(pageId);
  } catch {
    // readiness is judged after the waits
  }
}

async function waitForTarget(pageId: string, kind: EntryKind, entry: JournalEntry): Promise<boolean> {
  if (!undoState.journals.has(pageId)) return false;
  // Moved text on a page off screen is put back in its record, where it is.
  if (entry.stored && !liveEditor(pageId)) return true;
  if (!undoState.opener) {
    if (isReady(pageId, kind)) return true;
  } else {
    await bringOnScreen(pageId);
  }
  for (let step = 0; !isReady(pageId, kind); step++) {
    if (step >= TARGET_WAIT_STEPS) return false;
    await pause(TARGET_WAIT_STEP_MS);
  }
  return true;
}

// Settles once `writes` have, in a task of its own: a write of moved text
// can run inside a transaction of the notebook view's queue, and what goes
// on right after it would still be in that transaction's scope, which has
// ended by then, so that every read of the store would fail.
const settledApart = (writes: Promise<unknown>[]) =>
  new Promise<void>((resolve) => void Promise.allSettled(writes).then(() => setTimeout(resolve, 0)));

// Both sides of every move of text must be on record before one is
// reverted: the writes of moved text that are out, and the moved text the
// notebook view has yet to write. A write that lands can leave more of the
// latter (the rest of a page it filled, for the page after), so both are
// looked at again after every write. Moved text that stays unclaimed while
// nothing lands for a while is not waited for again.
async function movesLanded() {
  for (let idle = 0; undoState.flowWrites.size > 0 || undoState.unclaimedFlows.size > 0; ) {
    if (undoState.flowWrites.size > 0) {
      await settledApart([...undoState.flowWrites]);
      idle = 0;
    } else if (idle++ < TARGET_WAIT_STEPS) {
      await pause(TARGET_WAIT_STEP_MS);
    } else {
      undoState.unclaimedFlows.clear();
    }
  }
}

/**
 * Settles once no step is being put in place. Text moved into a page's
 * record meanwhile could meet that page before the step puts it back, while
 * the step has already brought the text back elsewhere: it would stand
 * twice, and the step could no longer put the page back.
 */
export async function stepsApplied(): Promise<void> {
  while (undoState.applying) await undoState.applying.catch(() => undefined);
}

async function stepJournal(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  await movesLanded();
  const applying = applyNextStep(direction, kind, pageIds);
  undoState.applying = applying;
  const done = () => {
    if (undoState.applying === applying) undoState.applying = undefined;
  };
  applying.then(done, done);
  return applying;
}

async function applyNextStep(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  undoState.redoGoneMeanwhile.clear();
  for (;;) {
    followAllHistories();
    const set = takeNextSet(direction, kind, pageIds);
    if (!set) return false;
    const takenAt = undoState.sequence;
    const drops = new Map(set.map(({ pageId }) => [pageId, undoState.journals.get(pageId)?.drops ?? 0]));
    // A record that cannot be read now is not ready either: the step and
    // every entry of it stay for a later try.
    if (!(await storedTextReady(set, direction).catch(() => false))) {
      putBack(set, direction);
      notify();
      return false;
    }
    let applied = false;
    // Text on pages with a live editor goes first and at once, once they
    // are on screen, right after a look that no change has come to those
    // pages since the step was taken (typing, or moved text arriving, while
    // the records were read): the editor's newest event must be the one
    // the step stands for.
    const inEditor = ({ pageId, entry }: Located) =>
      entry.kind === 'text' && undoState.journals.has(pageId) && !!liveEditor(pageId);
    for (const pageId of new Set(set.filter(inEditor).map((located) => located.pageId))) await bringOnScreen(pageId);
    const inEditors = set.filter(inEditor);
    const order = [...inEditors, ...set.filter((located) => !inEditors.includes(located))];
    // Keeps what became of the step's entry i; false when the step stops there.
    const landed = (i: number, result: Outcome): boolean => {
      const { pageId, entry } = order[i];
      const journal = undoState.journals.get(pageId);
      // An event with nothing left to change has no step to keep.
      if (result === 'gone') return true;
      // The page opened for this step without its kept history, and its
      // text entries went: one held by the step goes with them, else no
      // editor could ever take it and every later step would stop on it.
      if (result === 'failed' && entry.kind === 'text' && journal && (journal.drops ?? 0) !== drops.get(pageId)) {
        return true;
      }
      if (journal && result === 'applied') {
        const redoGone =
          direction === 'undo' && entry.grp !== undefined && undoState.redoGoneMeanwhile.has(entry.grp);
        if (!redoGone) {
          targetOf(journal, direction).push({
            kind: entry.kind,
            seq: nextSeq(),
            ref: entry.ref,
            grp: entry.grp,
            stored: entry.stored,
          });
        }
        applied = true;
      } else if (journal && entry.kind === 'text' && (direction === 'redo' || set.length > 1 || entry.stored)) {
        // Text that cannot be put back now is never given up, nor a part
        // of a step (the other side of moved text): the step stops here
        // and keeps the rest for later.
        putBack(order.slice(i), direction);
        return false;
      }
      return true;
    };
    try {
      followAllHistories();
      if (changedSince(set, direction, takenAt)) {
        putBack(set, direction);
        return false;
      }
      for (let i = 0; i < inEditors.length; i++) {
        const { pageId } = order[i];
        const journal = undoState.journals.get(pageId)!;
        if (!landed(i, applyInEditor(journal, liveEditor(pageId)!, direction))) return applied;
      }
      for (let i = inEditors.length; i < order.length; i++) {
        const { pageId, entry } = order[i];
        const ready = await waitForTarget(pageId, entry.kind, entry);
        const journal = undoState.journals.get(pageId);
        const result = journal && ready ? await applyJournalEntry(pageId, journal, entry, direction) : 'failed';
        if (!landed(i, result)) return applied;
      }
    } finally {
      notify();
    }
    if (applied) return true;
  }
}

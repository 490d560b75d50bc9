// Text the flow moves between pages: a move and the change that caused it
// are one step, and its two sides (the cut on one page, the arrival on the
// next, perhaps written into the record of a page not on screen) are undone
// and redone together.

import { extendKeptHistory } from './editorHistory';
import { followAllHistories } from './editorEntries';
import { emptyRedoSide, trimFront } from './entries';
import {
  journalOf,
  liveEditor,
  newGroup,
  nextSeq,
  notify,
  undoState,
  type JournalEntry,
  type StoredText,
} from './journalState';

/**
 * A move of text between pages starts on `pageId`. After a change of the
 * page (`afterChange`) the move joins that change's step; otherwise (a
 * join, a pull when a page opens, a change made by undo or redo) it is a
 * step of its own. `joinsEvent` tells whether the page's newest editor
 * event is that change, so the move's edits can join the event itself.
 */
export function startFlowMove(pageId: string, afterChange: boolean): { grp: number; joinsEvent: boolean } {
  const journal = journalOf(pageId);
  followAllHistories();
  const cause = journal.order[journal.order.length - 1];
  if (afterChange && cause && !journal.replayedLast && nothingElseSince(cause)) {
    cause.grp ??= newGroup();
    return { grp: cause.grp, joinsEvent: cause.kind === 'text' && !cause.stored };
  }
  return { grp: newGroup(), joinsEvent: false };
}

// Whether every step recorded after `entry`, on any page, is of its group. A
// move joins its cause only then: undone as one step, the group's changes
// must be the newest of each page's history, or an editor's own undo would
// revert another change than the one its entry stands for.
function nothingElseSince(entry: JournalEntry): boolean {
  for (const journal of undoState.journals.values()) {
    for (let i = journal.order.length - 1; i >= 0 && journal.order[i].seq > entry.seq; i--) {
      if (entry.grp === undefined || journal.order[i].grp !== entry.grp) return false;
    }
  }
  return true;
}

/** Runs `fn`, whose text changes (on any page) join group `grp`. */
export function inFlowGroup<T>(grp: number, fn: () => T): T {
  const outer = undoState.flowGroup;
  undoState.flowGroup = grp;
  try {
    return fn();
  } finally {
    undoState.flowGroup = outer;
  }
}

/**
 * Runs the cut of a flow move in group `grp`; `html`, the moved text, goes
 * to the next page inside `fn` or, when that page is not on screen, is left
 * for the notebook view to write into its record later in the same step.
 */
export function handOverInFlow(grp: number, html: string | null, fn: () => void) {
  const outer = undoState.handOver;
  const handOver = { claimed: html === null };
  undoState.handOver = handOver;
  try {
    inFlowGroup(grp, fn);
    if (!handOver.claimed && html !== null) {
      undoState.unclaimedFlows.set(html, [...(undoState.unclaimedFlows.get(html) ?? []), grp]);
    }
  } finally {
    undoState.handOver = outer;
  }
}

/**
 * The group of the move whose cut gave `html`, for its arrival on the next
 * page: the running hand-over, else the one left with that text, else a
 * group of its own.
 */
export function claimFlow(html: string): number {
  if (undoState.handOver && undoState.flowGroup !== undefined) {
    undoState.handOver.claimed = true;
    return undoState.flowGroup;
  }
  const waiting = undoState.unclaimedFlows.get(html);
  const grp = waiting?.shift();
  if (waiting && waiting.length === 0) undoState.unclaimedFlows.delete(html);
  return grp ?? newGroup();
}

/** Counts a write of moved text into a record as running until it settles. */
export function trackFlowWrite<T>(write: Promise<T>): Promise<T> {
  undoState.flowWrites.add(write);
  const done = () => undoState.flowWrites.delete(write);
  write.then(done, done);
  return write;
}

/**
 * The flow wrote text into the record of `pageId` in group `grp`. Without a
 * live editor the page's kept history gains the new text as its newest
 * state, so the step is the page's newest text event when it opens again.
 */
export function recordStoredText(pageId: string, stored: StoredText, grp: number) {
  const journal = journalOf(pageId);
  if (!liveEditor(pageId)) journal.saved = extendKeptHistory(journal.saved, stored.before, stored.after);
  journal.order.push({ kind: 'text', seq: nextSeq(), grp, stored });
  trimFront(journal.order);
  emptyRedoSide(journal);
  journal.replayedLast = false;
  notify();
}

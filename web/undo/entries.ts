// The journal's entries and groups. Each page keeps its own lists; the
// sequence number over all of them tells which step is the newest, and a
// group makes changes on several pages one step.

import { closeHistory } from '@tiptap/pm/history';
import { JOURNAL_LIMIT } from './constants';
import {
  journalOf,
  liveEditor,
  newGroup,
  nextSeq,
  notify,
  undoState,
  type Direction,
  type EntryKind,
  type JournalEntry,
  type ObjectsUndoRecord,
  type PageJournal,
} from './journalState';

export function trimFront<T>(list: T[], limit = JOURNAL_LIMIT) {
  if (list.length > limit) list.splice(0, list.length - limit);
}

export function emptyRedoSide(journal: PageJournal) {
  const groups = new Set<number>();
  for (const entry of journal.redo) if (entry.kind === 'text' && entry.grp !== undefined) groups.add(entry.grp);
  journal.redo = [];
  journal.metaR = [];
  journal.objR = [];
  if (groups.size > 0) dropRedoGroups(groups);
}

// Text undone as one step with text of other pages (moved text and the
// change that moved it) cannot be redone in part: those pages' entries of
// the groups go too, with every entry a page can only redo after them (an
// editor redoes the change it undid last first), and so on for their groups.
function dropRedoGroups(groups: Set<number>) {
  if (undoState.stepsUnderWay > 0) groups.forEach((grp) => undoState.redoGoneMeanwhile.add(grp));
  for (let changed = true; changed; ) {
    changed = false;
    for (const journal of undoState.journals.values()) {
      const hit = journal.redo.filter((e) => e.kind === 'text' && e.grp !== undefined && groups.has(e.grp));
      if (hit.length === 0) continue;
      const last = Math.max(...hit.map((e) => e.seq));
      for (const e of journal.redo) {
        if (e.kind === 'text' && e.seq <= last && e.grp !== undefined && !groups.has(e.grp)) {
          groups.add(e.grp);
          changed = true;
        }
      }
      journal.redo = journal.redo.filter((e) => !(e.kind === 'text' && e.seq <= last));
    }
  }
}

export function dropTextEntries(journal: PageJournal) {
  journal.drops = (journal.drops ?? 0) + 1;
  journal.order = journal.order.filter((e) => e.kind !== 'text');
  journal.redo = journal.redo.filter((e) => e.kind !== 'text');
}

// Removes the first `count` entries of `kind` from `list`, oldest first.
export function removeOldest(list: JournalEntry[], kind: EntryKind, count: number): JournalEntry[] {
  let left = count;
  return list.filter((e) => !(e.kind === kind && left-- > 0));
}

export const countOf = (list: JournalEntry[], kind: EntryKind) => list.filter((e) => e.kind === kind).length;

export function pushJournalEntry(
  pageId: string,
  kind: EntryKind,
  ref: ObjectsUndoRecord | undefined,
  grp: number | undefined,
) {
  const journal = journalOf(pageId);
  const editor = liveEditor(pageId);
  if (kind !== 'text' && editor) {
    // The next typing must start a new editor event, hence a newer text
    // entry, instead of joining the one before this step.
    editor.view.dispatch(closeHistory(editor.state.tr));
  }
  journal.order.push({ kind, seq: nextSeq(), ref, grp });
  trimFront(journal.order);
  emptyRedoSide(journal);
}

/** The list a step in `direction` takes its entries from. */
export const sourceOf = (journal: PageJournal, direction: Direction) =>
  direction === 'undo' ? journal.order : journal.redo;
/** The list a step in `direction` puts the entries it applied on. */
export const targetOf = (journal: PageJournal, direction: Direction) =>
  direction === 'undo' ? journal.redo : journal.order;

/** Runs `work` at once as a part of the group it was handed out by. */
export type InUndoGroup = <R>(work: () => R) => R;

function withGroup<R>(grp: number | undefined, work: () => R): R {
  const outer = undoState.currentGroup;
  undoState.currentGroup = grp;
  try {
    return work();
  } finally {
    undoState.currentGroup = outer;
  }
}

/**
 * The group that a change made now belongs to. The store's edits take it
 * when they are called, before their first wait, and record with it.
 */
export const undoGroupNow = (): number | undefined => undoState.currentGroup;

/**
 * Runs `fn` as one undo step: the changes it makes before its first wait,
 * and the store edits it starts then, join the group; after a wait it puts
 * its further changes into the group through `inGroup`. A call made from
 * inside a group's function joins that group.
 */
export async function runAsUndoGroup<T>(fn: (inGroup: InUndoGroup) => Promise<T>): Promise<T> {
  const grp = undoState.currentGroup ?? newGroup();
  const inGroup: InUndoGroup = (work) => withGroup(grp, work);
  return await inGroup(() => fn(inGroup));
}

/** Forgets every page's steps. The counters and the opener stay. */
export function clearUndoJournal() {
  undoState.journals.clear();
  undoState.unclaimedFlows.clear();
  notify();
}

export function canUndoRedo(direction: Direction): boolean {
  for (const journal of undoState.journals.values()) {
    if ((direction === 'undo' ? journal.order : journal.redo).length > 0) return true;
  }
  return false;
}

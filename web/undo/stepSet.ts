// The entries one step applies: the newest entry asked for and every entry
// of its group, on whichever pages they are.

import { readAlike } from '../data/pageText';
import { db } from '../data/db';
import { sourceOf } from './entries';
import { liveEditor, undoState, type Direction, type EntryKind, type JournalEntry } from './journalState';

export interface Located {
  pageId: string;
  entry: JournalEntry;
}

export function findCandidate(direction: Direction, kind?: EntryKind, pageIds?: string[]): Located | undefined {
  let best: Located | undefined;
  for (const [pageId, journal] of undoState.journals) {
    if (pageIds && !pageIds.includes(pageId)) continue;
    const source = sourceOf(journal, direction);
    for (let i = source.length - 1; i >= 0; i--) {
      const entry = source[i];
      if (kind && entry.kind !== kind) continue;
      if (!best || entry.seq > best.entry.seq) best = { pageId, entry };
      break;
    }
  }
  return best;
}

/** Takes the candidate and its whole group out of the source lists, newest first. */
export function takeSet(candidate: Located, direction: Direction): Located[] {
  const set: Located[] = [];
  for (const [pageId, journal] of undoState.journals) {
    const source = sourceOf(journal, direction);
    const keep: JournalEntry[] = [];
    for (const entry of source) {
      const inSet =
        entry === candidate.entry || (candidate.entry.grp !== undefined && entry.grp === candidate.entry.grp);
      if (inSet) set.push({ pageId, entry });
      else keep.push(entry);
    }
    if (keep.length !== source.length) {
      if (direction === 'undo') journal.order = keep;
      else journal.redo = keep;
    }
  }
  return set.sort((a, b) => b.entry.seq - a.entry.seq);
}

/**
 * Moved text on pages off screen is checked before any part of a step is
 * applied: a record changed since would leave the step half done.
 */
export async function storedTextReady(set: Located[], direction: Direction): Promise<boolean> {
  // What each record will hold when the step reaches its next entry there.
  const records = new Map<string, string | undefined>();
  for (const { pageId, entry } of set) {
    if (!entry.stored || (undoState.journals.has(pageId) && liveEditor(pageId))) continue;
    const present = records.has(pageId) ? records.get(pageId) : (await db.pages.get(pageId))?.contentHTML;
    const { before, after } = entry.stored;
    const [from, to] = direction === 'undo' ? [after, before] : [before, after];
    if (present === undefined || !readAlike(present, from)) return false;
    records.set(pageId, to);
  }
  return true;
}

/** Puts entries that were not applied back where they were, in order. */
export function putBack(entries: Located[], direction: Direction) {
  for (const { pageId, entry } of entries) {
    const journal = undoState.journals.get(pageId);
    if (!journal) continue;
    const source = sourceOf(journal, direction);
    source.push(entry);
    source.sort((a, b) => a.seq - b.seq);
  }
}

// The newest text entry of another step on a page of `set` that is newer
// than the set's own entries there. A page's editor undoes (or redoes) its
// newest event first, and a record goes back only from the text its newest
// step left: that step goes first. A move whose later part landed after the
// user typed on one of its pages is older than that typing on that page.
function laterOnItsPages(set: Located[], direction: Direction): Located | undefined {
  const oldest = new Map<string, number>();
  for (const { pageId, entry } of set) {
    if (entry.kind === 'text') oldest.set(pageId, Math.min(entry.seq, oldest.get(pageId) ?? Infinity));
  }
  let later: Located | undefined;
  for (const [pageId, seq] of oldest) {
    const journal = undoState.journals.get(pageId);
    if (!journal) continue;
    const source = sourceOf(journal, direction);
    for (let i = source.length - 1; i >= 0 && source[i].seq > seq; i--) {
      const entry = source[i];
      if (entry.kind === 'text' && (!later || entry.seq > later.entry.seq)) later = { pageId, entry };
    }
  }
  return later;
}

/** Whether a page of `set` has a text step recorded after `seq`. */
export function changedSince(set: Located[], direction: Direction, seq: number): boolean {
  return set.some(({ pageId }) => {
    const journal = undoState.journals.get(pageId);
    return !!journal && sourceOf(journal, direction).some((entry) => entry.kind === 'text' && entry.seq > seq);
  });
}

/**
 * The step to apply now: the newest, unless a newer step on one of its pages
 * must go first (and so on). Steps that each wait for the other (none seen
 * so far) go in the order of their newest entries.
 */
export function takeNextSet(direction: Direction, kind?: EntryKind, pageIds?: string[]): Located[] | undefined {
  const newest = findCandidate(direction, kind, pageIds);
  if (!newest) return undefined;
  const seen = new Set<JournalEntry>();
  for (let candidate = newest; ; ) {
    const set = takeSet(candidate, direction);
    for (const { entry } of set) seen.add(entry);
    const later = laterOnItsPages(set, direction);
    if (!later || seen.has(later.entry)) {
      if (!later || candidate === newest) return set;
      putBack(set, direction);
      return takeSet(newest, direction);
    }
    putBack(set, direction);
    candidate = later;
  }
}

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

// The undo journal: one undo and one redo over every page of the open
// notebook, across page text, page details, placed objects and ink. Each page
// keeps its own lists; one sequence number over all of them tells which step
// is the newest. It lives in memory only and spans the one open notebook.

import { closeHistory, redo as redoCommand, undo as undoCommand } from '@tiptap/pm/history';
import {
  JOURNAL_LIMIT,
  META_MERGE_MS,
  META_RESTORED_EVENT,
  TARGET_WAIT_STEPS,
  TARGET_WAIT_STEP_MS,
} from './constants';
import { META_NO_FLOW, META_NO_PULL } from '../editor/pagination/constants';
import { db } from './db';
import { htmlToDocKeepingSpaces } from '../document/schema';
import {
  extendKeptHistory,
  historyDepths,
  restoreEditorHistory,
  settleKeptState,
  snapshotEditorHistory,
} from './editorHistory';
import type { EditorHistorySnapshot, HistoryEditor } from './editorHistory';
import { chainObjectEdits } from './objectChain';
import { readAlike, replacePageText } from './pageText';
import type { ObjectsSnapshot, Page } from './types';

export type EntryKind = 'text' | 'meta' | 'objects' | 'ink';
export type Direction = 'undo' | 'redo';

export interface PageMetaSnapshot {
  date: string;
  title: string;
  tags: string[];
  showDate: Page['showDate'];
  showTitle: Page['showTitle'];
  showTags: Page['showTags'];
}

/// One change of objects on one or more pages; shared by the journals of every
/// page it touches, so one undo restores them all.
export interface ObjectsUndoRecord {
  before: ObjectsSnapshot[];
  after?: ObjectsSnapshot[];
}

/// The ink layer's own undo, each returning whether the drawing changed.
export interface InkUndoController {
  undo(): boolean | Promise<boolean>;
  redo(): boolean | Promise<boolean>;
}

/// Brings a page's spread on screen; settles when it is there or gave up.
export type PageOpener = (pageId: string) => Promise<void>;

/// Text that the flow wrote into the record of a page without a live editor:
/// the record's text before and after. While the page has no editor the
/// step is undone and redone on the record itself.
export interface StoredText {
  before: string;
  after: string;
}

export interface JournalEntry {
  kind: EntryKind;
  seq: number;
  ref?: ObjectsUndoRecord;
  grp?: number;
  stored?: StoredText;
}

interface MetaUndoItem {
  before: PageMetaSnapshot;
  keys: string;
  /// Time of the last edit merged into it; 0 for an item that never merges.
  at: number;
  after?: PageMetaSnapshot;
}

interface PageJournal {
  order: JournalEntry[];
  /// The page's last text change came from a journal step.
  replayedLast?: boolean;
  /// The newest record write of the flow that the live editor has taken in.
  adoptedSeq?: number;
  redo: JournalEntry[];
  textDepth: number;
  metaU: MetaUndoItem[];
  metaR: MetaUndoItem[];
  objU: ObjectsUndoRecord[];
  objR: ObjectsUndoRecord[];
  saved?: EditorHistorySnapshot;
  /// How often the page's text entries were dropped (its history was lost).
  drops?: number;
  ink?: InkUndoController;
}

/** The editor registered for a page now, destroyed or not: the page
 * editors' registry, which sits above the journal and hands it this. */
export type RegisteredEditor = (pageId: string) => HistoryEditor | undefined;

const journals = new Map<string, PageJournal>();
let registeredEditor: RegisteredEditor = () => undefined;
let sequence = 0;
let groupCounter = 0;
// The group of the function running now. It is set only while a group's
// function runs without a wait: what other code records while that function
// waits on the store (a sticky note saved, a stroke, typing) is no part of it.
let currentGroup: number | undefined;
let replaying = false;
let opener: PageOpener | undefined;
let version = 0;
const listeners = new Set<() => void>();
// Object records undone and not redone since: a record shared by two pages
// must not be undone twice through both pages' entries.
const undoneRecords = new WeakSet<ObjectsUndoRecord>();
// Groups whose steps to redo went while an undo was under way: the entries
// of such a group that the undo reverts after that get no redo either, or a
// redo would bring back part of a move.
const redoGoneMeanwhile = new Set<number>();

// While set, text entries recorded join this group: the flow moving text
// between pages runs its changes inside it, so they and the change that
// caused them are one step.
let flowGroup: number | undefined;
// Moved text handed to the notebook view for a page that is not on screen,
// by its HTML, with the group of its cut: the view writes it into the record
// later (`prependOverflowToPage`).
const unclaimedFlows = new Map<string, number[]>();
let handOver: { claimed: boolean } | undefined;
// Writes of moved text into records that are still out: a step waits for
// them, else it could revert one side of a move whose other side lands later.
const flowWrites = new Set<Promise<unknown>>();

function notify() {
  version++;
  for (const listener of [...listeners]) listener();
}

function journalOf(pageId: string): PageJournal {
  let journal = journals.get(pageId);
  if (!journal) {
    journal = { order: [], redo: [], textDepth: 0, metaU: [], metaR: [], objU: [], objR: [] };
    journals.set(pageId, journal);
  }
  return journal;
}

function trimFront<T>(list: T[], limit = JOURNAL_LIMIT) {
  if (list.length > limit) list.splice(0, list.length - limit);
}

function emptyRedoSide(journal: PageJournal) {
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
  if (stepsUnderWay > 0) groups.forEach((grp) => redoGoneMeanwhile.add(grp));
  for (let changed = true; changed; ) {
    changed = false;
    for (const journal of journals.values()) {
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

/** Where the journal finds the pages' live editors from now on. */
export function readEditorsFrom(lookup: RegisteredEditor): void {
  registeredEditor = lookup;
}

function liveEditor(pageId: string): HistoryEditor | undefined {
  const editor = registeredEditor(pageId);
  return editor && !editor.isDestroyed ? editor : undefined;
}

function dropTextEntries(journal: PageJournal) {
  journal.drops = (journal.drops ?? 0) + 1;
  journal.order = journal.order.filter((e) => e.kind !== 'text');
  journal.redo = journal.redo.filter((e) => e.kind !== 'text');
}

// Removes the first `count` entries of `kind` from `list`, oldest first.
function removeOldest(list: JournalEntry[], kind: EntryKind, count: number): JournalEntry[] {
  let left = count;
  return list.filter((e) => !(e.kind === kind && left-- > 0));
}

const countOf = (list: JournalEntry[], kind: EntryKind) => list.filter((e) => e.kind === kind).length;

function pushJournalEntry(pageId: string, kind: EntryKind, ref: ObjectsUndoRecord | undefined, grp: number | undefined) {
  const journal = journalOf(pageId);
  const editor = liveEditor(pageId);
  if (kind !== 'text' && editor) {
    // The next typing must start a new editor event, hence a newer text
    // entry, instead of joining the one before this step.
    editor.view.dispatch(closeHistory(editor.state.tr));
  }
  journal.order.push({ kind, seq: ++sequence, ref, grp });
  trimFront(journal.order);
  emptyRedoSide(journal);
}

/// Runs `work` at once as a part of the group it was handed out by.
export type InUndoGroup = <R>(work: () => R) => R;

function withGroup<R>(grp: number | undefined, work: () => R): R {
  const outer = currentGroup;
  currentGroup = grp;
  try {
    return work();
  } finally {
    currentGroup = outer;
  }
}

/// The group that a change made now belongs to. The store's edits take it
/// when they are called, before their first wait, and record with it.
export const undoGroupNow = (): number | undefined => currentGroup;

/// Runs `fn` as one undo step: the changes it makes before its first wait,
/// and the store edits it starts then, join the group; after a wait it puts
/// its further changes into the group through `inGroup`. A call made from
/// inside a group's function joins that group.
export async function runAsUndoGroup<T>(fn: (inGroup: InUndoGroup) => Promise<T>): Promise<T> {
  const grp = currentGroup ?? ++groupCounter;
  const inGroup: InUndoGroup = (work) => withGroup(grp, work);
  return await inGroup(() => fn(inGroup));
}

export function setPageOpener(next: PageOpener | null | undefined) {
  opener = next ?? undefined;
}

/// Forgets every page's steps. The counters and the opener stay.
export function clearUndoJournal() {
  journals.clear();
  unclaimedFlows.clear();
  notify();
}

export function snapshotPageMeta(page: Page): PageMetaSnapshot {
  return {
    date: page.date,
    title: page.title,
    tags: [...page.tags],
    showDate: page.showDate,
    showTitle: page.showTitle,
    showTags: page.showTags,
  };
}

/// Called for every update of a page editor: each new event of its history
/// becomes a text entry; events the history discarded take theirs along.
export function trackEditorHistory(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  if (replaying) {
    journal.textDepth = historyDepths(editor.state).undo;
    return;
  }
  followHistory(journal, editor);
  notify();
}

// Brings the page's text entries in line with its editor's history.
function followHistory(journal: PageJournal, editor: HistoryEditor) {
  const depths = historyDepths(editor.state);
  const depth = depths.undo;
  let added = depth - journal.textDepth;
  if (added < 0 && depths.redo === 0) {
    // The history passed its limit with a new event and cut back its oldest
    // events: they go, and the new event gets its entry like any other.
    journal.order = removeOldest(journal.order, 'text', journal.textDepth + 1 - depth);
    added = 1;
  } else if (added < 0) {
    journal.order = removeOldest(journal.order, 'text', -added);
  }
  if (added > 0) {
    const grp = flowGroup ?? currentGroup;
    for (let i = 0; i < added; i++) journal.order.push({ kind: 'text', seq: ++sequence, grp });
    trimFront(journal.order);
    emptyRedoSide(journal);
    journal.replayedLast = false;
  }
  journal.textDepth = depth;
}

// A step that changes nothing in the document still becomes an event of the
// editor's history, without an update of the editor: every live page is
// brought in line before the journal relies on its text entries.
function followAllHistories() {
  for (const [pageId, journal] of journals) {
    const editor = liveEditor(pageId);
    if (editor && historyDepths(editor.state).undo !== journal.textDepth) followHistory(journal, editor);
  }
}

/// Takes a record changed elsewhere into the page's idle editor, as one
/// editor event without an update (no save, no flow), with the journal step
/// it needs: the flow's own write into the record while the page was on
/// screen already has one (paired with its cut); any other change becomes a
/// step of its own.
export function adoptPageText(pageId: string, editor: HistoryEditor, html: string) {
  const journal = journalOf(pageId);
  const { state } = editor;
  const next = htmlToDocKeepingSpaces(state.schema, html || '<p></p>');
  const start = state.doc.content.findDiffStart(next.content);
  if (start === null) return;
  let { a: endA, b: endB } = state.doc.content.findDiffEnd(next.content)!;
  const overlap = start - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  const tr = state.tr.replace(start, endA, next.slice(start, endB));
  followHistory(journal, editor);
  const newest = [...journal.order].reverse().find((e) => e.kind === 'text');
  const known = !!newest?.stored && newest.stored.after === html && newest.seq > (journal.adoptedSeq ?? 0);
  editor.view.dispatch(closeHistory(tr).setMeta('preventUpdate', true).setMeta(META_NO_PULL, true));
  editor.view.dispatch(closeHistory(editor.state.tr));
  if (known) {
    journal.textDepth = historyDepths(editor.state).undo;
    journal.adoptedSeq = newest.seq;
  } else {
    followHistory(journal, editor);
  }
  notify();
}

/// A new editor of the page is ready, and registered as the page's: its kept
/// history comes back into it.
export function attachPageEditor(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  const saved = journal.saved;
  journal.saved = undefined;
  if (restoreEditorHistory(editor, saved)) {
    const depths = historyDepths(editor.state);
    journal.order = removeOldest(journal.order, 'text', countOf(journal.order, 'text') - depths.undo);
    // The redo list's front holds the steps undone first, farthest from now.
    journal.redo = removeOldest(journal.redo, 'text', countOf(journal.redo, 'text') - depths.redo);
  } else {
    dropTextEntries(journal);
  }
  journal.textDepth = historyDepths(editor.state).undo;
  notify();
}

/// The page's editor is about to be destroyed, still registered: keep its
/// history for the next. An editor the page has replaced already keeps nothing.
export function detachPageEditor(pageId: string, editor: HistoryEditor) {
  const journal = journalOf(pageId);
  if (registeredEditor(pageId) !== editor) return;
  journal.saved = snapshotEditorHistory(editor);
  journal.textDepth = 0;
  if (!journal.saved) dropTextEntries(journal);
  notify();
}

/// Records a change of the page's details; quick edits of the same fields
/// (`coalesce`) merge into one step while each follows within 1200 ms.
export function recordMetaUndo(
  pageId: string,
  before: PageMetaSnapshot,
  keys: string,
  coalesce: boolean,
  grp = currentGroup,
) {
  const journal = journalOf(pageId);
  const now = Date.now();
  const top = journal.metaU[journal.metaU.length - 1];
  const newest = journal.order[journal.order.length - 1];
  if (coalesce && top && newest?.kind === 'meta' && top.keys === keys && now - top.at < META_MERGE_MS) {
    top.at = now;
    journal.redo = [];
    journal.metaR = [];
    notify();
    return;
  }
  journal.metaU.push({ before, keys, at: coalesce ? now : 0 });
  trimFront(journal.metaU);
  pushJournalEntry(pageId, 'meta', undefined, grp);
  notify();
}

/// Records one change of objects; every page in `before` gets an entry.
export function recordObjectsUndo(record: ObjectsUndoRecord, grp = currentGroup) {
  for (const snapshot of record.before) {
    const journal = journalOf(snapshot.pageId);
    journal.objU.push(record);
    trimFront(journal.objU);
    pushJournalEntry(snapshot.pageId, 'objects', record, grp);
  }
  notify();
}

export function registerInkUndo(pageId: string, controller: InkUndoController) {
  journalOf(pageId).ink = controller;
}

/// The ink layer's stack goes with it, and so do the page's ink steps.
export function unregisterInkUndo(pageId: string, controller: InkUndoController) {
  const journal = journalOf(pageId);
  if (journal.ink !== controller) return;
  journal.ink = undefined;
  journal.order = journal.order.filter((e) => e.kind !== 'ink');
  journal.redo = journal.redo.filter((e) => e.kind !== 'ink');
  notify();
}

export function recordInkUndo(pageId: string) {
  pushJournalEntry(pageId, 'ink', undefined, currentGroup);
  notify();
}

/// A move of text between pages starts on `pageId`. After a change of the
/// page (`afterChange`) the move joins that change's step; otherwise (a
/// join, a pull when a page opens, a change made by undo or redo) it is a
/// step of its own. `joinsEvent` tells whether the page's newest editor
/// event is that change, so the move's edits can join the event itself.
export function startFlowMove(pageId: string, afterChange: boolean): { grp: number; joinsEvent: boolean } {
  const journal = journalOf(pageId);
  followAllHistories();
  const cause = journal.order[journal.order.length - 1];
  if (afterChange && cause && !journal.replayedLast && nothingElseSince(cause)) {
    cause.grp ??= ++groupCounter;
    return { grp: cause.grp, joinsEvent: cause.kind === 'text' && !cause.stored };
  }
  return { grp: ++groupCounter, joinsEvent: false };
}

// Whether every step recorded after `entry`, on any page, is of its group. A
// move joins its cause only then: undone as one step, the group's changes
// must be the newest of each page's history, or an editor's own undo would
// revert another change than the one its entry stands for.
function nothingElseSince(entry: JournalEntry): boolean {
  for (const journal of journals.values()) {
    for (let i = journal.order.length - 1; i >= 0 && journal.order[i].seq > entry.seq; i--) {
      if (entry.grp === undefined || journal.order[i].grp !== entry.grp) return false;
    }
  }
  return true;
}

/// Runs `fn`, whose text changes (on any page) join group `grp`.
export function inFlowGroup<T>(grp: number, fn: () => T): T {
  const outer = flowGroup;
  flowGroup = grp;
  try {
    return fn();
  } finally {
    flowGroup = outer;
  }
}

/// Runs the cut of a flow move in group `grp`; `html`, the moved text, goes
/// to the next page inside `fn` or, when that page is not on screen, is left
/// for the notebook view to write into its record later in the same step.
export function handOverInFlow(grp: number, html: string | null, fn: () => void) {
  const outer = handOver;
  handOver = { claimed: html === null };
  try {
    inFlowGroup(grp, fn);
    if (!handOver.claimed && html !== null) unclaimedFlows.set(html, [...(unclaimedFlows.get(html) ?? []), grp]);
  } finally {
    handOver = outer;
  }
}

/// The group of the move whose cut gave `html`, for its arrival on the next
/// page: the running hand-over, else the one left with that text, else a
/// group of its own.
export function claimFlow(html: string): number {
  if (handOver && flowGroup !== undefined) {
    handOver.claimed = true;
    return flowGroup;
  }
  const waiting = unclaimedFlows.get(html);
  const grp = waiting?.shift();
  if (waiting && waiting.length === 0) unclaimedFlows.delete(html);
  return grp ?? ++groupCounter;
}

/// Counts a write of moved text into a record as running until it settles.
export function trackFlowWrite<T>(write: Promise<T>): Promise<T> {
  flowWrites.add(write);
  const done = () => flowWrites.delete(write);
  write.then(done, done);
  return write;
}

/// The flow wrote text into the record of `pageId` in group `grp`. Without a
/// live editor the page's kept history gains the new text as its newest
/// state, so the step is the page's newest text event when it opens again.
export function recordStoredText(pageId: string, stored: StoredText, grp: number) {
  const journal = journalOf(pageId);
  if (!liveEditor(pageId)) journal.saved = extendKeptHistory(journal.saved, stored.before, stored.after);
  journal.order.push({ kind: 'text', seq: ++sequence, grp, stored });
  trimFront(journal.order);
  emptyRedoSide(journal);
  journal.replayedLast = false;
  notify();
}

export function canUndoRedo(direction: Direction): boolean {
  for (const journal of journals.values()) {
    if ((direction === 'undo' ? journal.order : journal.redo).length > 0) return true;
  }
  return false;
}

// Steps run one at a time, whoever asks (keys, the Edit menu, the toolbar):
// a step that waits for its page would otherwise let the next one take the
// lists as they stand and revert steps out of order.
let stepQueue: Promise<unknown> = Promise.resolve();
// Steps asked for and not yet done. A running step holds the entries it
// applies outside the lists.
let stepsUnderWay = 0;

function queueStep(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  const run = () => stepJournal(direction, kind, pageIds);
  stepsUnderWay++;
  const step = stepQueue.then(run, run);
  const done = () => {
    stepsUnderWay--;
  };
  step.then(done, done);
  stepQueue = step.catch(() => undefined);
  return step;
}

/// Whether an undo or redo asked for is not done yet.
export const stepUnderWay = (): boolean => stepsUnderWay > 0;

/**
 * Whether a new step on these pages (on any page when none are named)
 * would now throw away steps to redo: one of them has one, or an undo or
 * redo is under way.
 */
export function newStepDropsRedo(pageIds?: string[]): boolean {
  if (stepUnderWay()) return true;
  if (!pageIds) return [...journals.values()].some((journal) => journal.redo.length > 0);
  return pageIds.some((id) => (journals.get(id)?.redo.length ?? 0) > 0);
}

export const undoLatest = () => queueStep('undo');
export const redoLatest = () => queueStep('redo');

/// Undoes the newest step of `kind` on the given pages (with its group).
export const undoLatestOfKind = (kind: EntryKind, pageIds: string[]) => queueStep('undo', kind, pageIds);

export function subscribeUndoJournal(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const undoJournalVersion = () => version;

function isReady(pageId: string, kind: EntryKind): boolean {
  const journal = journals.get(pageId);
  if (!journal) return false;
  if (kind === 'text') return liveEditor(pageId) !== undefined;
  if (kind === 'ink') return journal.ink !== undefined;
  return true;
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Even a ready target is brought on screen: the user sees what is undone.
async function bringOnScreen(pageId: string) {
  try {
    await opener?.(pageId);
  } catch {
    // readiness is judged after the waits
  }
}

async function waitForTarget(pageId: string, kind: EntryKind, entry: JournalEntry): Promise<boolean> {
  if (!journals.has(pageId)) return false;
  // Moved text on a page off screen is put back in its record, where it is.
  if (entry.stored && !liveEditor(pageId)) return true;
  if (!opener) {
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

async function restorePageMeta(pageId: string, snap: PageMetaSnapshot) {
  await db.pages.update(pageId, { ...snap, tags: [...snap.tags], updatedAt: Date.now() });
  window.dispatchEvent(new CustomEvent(META_RESTORED_EVENT, { detail: { pageId, snap } }));
}

async function presentObjects(pageIds: string[]): Promise<ObjectsSnapshot[]> {
  const pages = await db.pages.bulkGet(pageIds);
  return pages
    .filter((page): page is Page => page !== undefined)
    .map((page) => ({ pageId: page.id, images: page.images, shapes: page.shapes ?? [] }));
}

async function writeObjects(snapshots: ObjectsSnapshot[]) {
  const now = Date.now();
  await db.transaction('rw', db.pages, async () => {
    for (const s of snapshots) await db.pages.update(s.pageId, { images: s.images, shapes: s.shapes, updatedAt: now });
  });
}

const sourceOf = (journal: PageJournal, direction: Direction) => (direction === 'undo' ? journal.order : journal.redo);
const targetOf = (journal: PageJournal, direction: Direction) => (direction === 'undo' ? journal.redo : journal.order);

async function applyObjects(pageId: string, record: ObjectsUndoRecord, direction: Direction): Promise<boolean> {
  if (undoneRecords.has(record) !== (direction === 'redo')) return false;
  const touched = record.before.map((s) => s.pageId);
  let applied = true;
  // Through the pages' own chains of object edits: an edit queued before
  // this step cannot land after it and overwrite the undo.
  await chainObjectEdits(touched, async () => {
    if (direction === 'undo') {
      record.after = await presentObjects(touched);
      await writeObjects(record.before);
    } else if (record.after) {
      await writeObjects(record.after);
    } else {
      applied = false;
    }
  });
  if (!applied) return false;
  if (direction === 'undo') undoneRecords.add(record);
  else undoneRecords.delete(record);
  for (const id of touched) {
    const journal = journalOf(id);
    const [from, to] = direction === 'undo' ? [journal.objU, journal.objR] : [journal.objR, journal.objU];
    const at = from.lastIndexOf(record);
    if (at >= 0) from.splice(at, 1);
    to.push(record);
    if (id === pageId) continue;
    const source = sourceOf(journal, direction);
    for (let i = source.length - 1; i >= 0; i--) {
      if (source[i].ref === record) {
        source.splice(i, 1);
        break;
      }
    }
    targetOf(journal, direction).push({ kind: 'objects', seq: ++sequence, ref: record });
  }
  return true;
}

// What became of a step's entry: applied, not applied, or gone with the
// editor event it stood for, which had nothing left to change.
type Outcome = 'applied' | 'failed' | 'gone';

const outcome = (done: boolean): Outcome => (done ? 'applied' : 'failed');

async function applyJournalEntry(
  pageId: string,
  journal: PageJournal,
  entry: JournalEntry,
  direction: Direction,
): Promise<Outcome> {
  switch (entry.kind) {
    case 'text': {
      const editor = liveEditor(pageId);
      if (!editor) return outcome(!!entry.stored && (await applyStoredText(pageId, journal, entry.stored, direction)));
      return applyInEditor(journal, editor, direction);
    }
    case 'meta':
      return outcome(await applyMeta(pageId, journal, direction));
    case 'ink':
      return outcome(journal.ink ? await (direction === 'undo' ? journal.ink.undo() : journal.ink.redo()) : false);
    case 'objects':
      return outcome(entry.ref ? await applyObjects(pageId, entry.ref, direction) : false);
  }
}

/** Undoes or redoes the newest event of a page's live editor, at once. */
function applyInEditor(journal: PageJournal, editor: HistoryEditor, direction: Direction): Outcome {
  const before = historyDepths(editor.state);
  replaying = true;
  try {
    const command = direction === 'undo' ? undoCommand : redoCommand;
    // The step brings back a state as it was: the flow leaves it alone.
    command(editor.state, (tr) => editor.view.dispatch(tr.setMeta(META_NO_PULL, true).setMeta(META_NO_FLOW, true)));
  } finally {
    replaying = false;
  }
  const after = historyDepths(editor.state);
  journal.textDepth = after.undo;
  journal.replayedLast = true;
  const [from, to] = direction === 'undo' ? (['undo', 'redo'] as const) : (['redo', 'undo'] as const);
  if (after[from] >= before[from]) return 'failed';
  // Changes kept out of the history (the flow's own) can take away all
  // that an event changed: the editor then drops the event without one
  // on the other side, and its entry goes with it.
  return after[to] > before[to] ? 'applied' : 'gone';
}

async function applyMeta(pageId: string, journal: PageJournal, direction: Direction): Promise<boolean> {
  const page = await db.pages.get(pageId);
  if (!page) return false;
  if (direction === 'undo') {
    const item = journal.metaU.pop();
    if (!item) return false;
    item.after = snapshotPageMeta(page);
    journal.metaR.push(item);
    await restorePageMeta(pageId, item.before);
  } else {
    const item = journal.metaR.pop();
    if (!item?.after) return false;
    journal.metaU.push(item);
    await restorePageMeta(pageId, item.after);
  }
  return true;
}

// A text step on a page without a live editor: the record goes back (or
// forward) only while it holds what the step left, and the kept history
// moves with it.
async function applyStoredText(
  pageId: string,
  journal: PageJournal,
  stored: StoredText,
  direction: Direction,
): Promise<boolean> {
  const [from, to] = direction === 'undo' ? [stored.after, stored.before] : [stored.before, stored.after];
  // Undone or redone through the page's editor while it was open, the
  // record holds the text as that editor saves it.
  if (!(await replacePageText(pageId, from, to, undefined, readAlike))) return false;
  const saved = journal.saved;
  if (saved) {
    saved.cur = Math.max(0, Math.min(saved.docs.length - 1, saved.cur + (direction === 'undo' ? -1 : 1)));
    settleKeptState(saved, to);
  }
  journal.replayedLast = true;
  return true;
}

interface Located {
  pageId: string;
  entry: JournalEntry;
}

function findCandidate(direction: Direction, kind?: EntryKind, pageIds?: string[]): Located | undefined {
  let best: Located | undefined;
  for (const [pageId, journal] of journals) {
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

// Takes the candidate and its whole group out of the source lists, newest first.
function takeSet(candidate: Located, direction: Direction): Located[] {
  const set: Located[] = [];
  for (const [pageId, journal] of journals) {
    const source = sourceOf(journal, direction);
    const keep: JournalEntry[] = [];
    for (const entry of source) {
      const inSet = entry === candidate.entry || (candidate.entry.grp !== undefined && entry.grp === candidate.entry.grp);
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

// Moved text on pages off screen is checked before any part of a step is
// applied: a record changed since would leave the step half done.
async function storedTextReady(set: Located[], direction: Direction): Promise<boolean> {
  // What each record will hold when the step reaches its next entry there.
  const records = new Map<string, string | undefined>();
  for (const { pageId, entry } of set) {
    if (!entry.stored || (journals.has(pageId) && liveEditor(pageId))) continue;
    const present = records.has(pageId) ? records.get(pageId) : (await db.pages.get(pageId))?.contentHTML;
    const [from, to] = direction === 'undo' ? [entry.stored.after, entry.stored.before] : [entry.stored.before, entry.stored.after];
    if (present === undefined || !readAlike(present, from)) return false;
    records.set(pageId, to);
  }
  return true;
}

// Puts entries that were not applied back where they were, in order.
function putBack(entries: Located[], direction: Direction) {
  for (const { pageId, entry } of entries) {
    const journal = journals.get(pageId);
    if (!journal) continue;
    const source = sourceOf(journal, direction);
    source.push(entry);
    source.sort((a, b) => a.seq - b.seq);
  }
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
  for (let idle = 0; flowWrites.size > 0 || unclaimedFlows.size > 0; ) {
    if (flowWrites.size > 0) {
      await settledApart([...flowWrites]);
      idle = 0;
    } else if (idle++ < TARGET_WAIT_STEPS) {
      await pause(TARGET_WAIT_STEP_MS);
    } else {
      unclaimedFlows.clear();
    }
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
    const journal = journals.get(pageId);
    if (!journal) continue;
    const source = sourceOf(journal, direction);
    for (let i = source.length - 1; i >= 0 && source[i].seq > seq; i--) {
      const entry = source[i];
      if (entry.kind === 'text' && (!later || entry.seq > later.entry.seq)) later = { pageId, entry };
    }
  }
  return later;
}

// Whether a page of `set` has a text step recorded after `seq`.
function changedSince(set: Located[], direction: Direction, seq: number): boolean {
  return set.some(({ pageId }) => {
    const journal = journals.get(pageId);
    return !!journal && sourceOf(journal, direction).some((entry) => entry.kind === 'text' && entry.seq > seq);
  });
}

// The step to apply now: the newest, unless a newer step on one of its pages
// must go first (and so on). Steps that each wait for the other (none seen
// so far) go in the order of their newest entries.
function takeNextSet(direction: Direction, kind?: EntryKind, pageIds?: string[]): Located[] | undefined {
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

async function stepJournal(direction: Direction, kind?: EntryKind, pageIds?: string[]): Promise<boolean> {
  await movesLanded();
  redoGoneMeanwhile.clear();
  for (;;) {
    followAllHistories();
    const set = takeNextSet(direction, kind, pageIds);
    if (!set) return false;
    const takenAt = sequence;
    const drops = new Map(set.map(({ pageId }) => [pageId, journals.get(pageId)?.drops ?? 0]));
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
    const inEditor = ({ pageId, entry }: Located) => entry.kind === 'text' && journals.has(pageId) && !!liveEditor(pageId);
    for (const pageId of new Set(set.filter(inEditor).map((located) => located.pageId))) await bringOnScreen(pageId);
    const inEditors = set.filter(inEditor);
    const order = [...inEditors, ...set.filter((located) => !inEditors.includes(located))];
    // Keeps what became of the step's entry i; false when the step stops there.
    const landed = (i: number, result: Outcome): boolean => {
      const { pageId, entry } = order[i];
      const journal = journals.get(pageId);
      // An event with nothing left to change has no step to keep.
      if (result === 'gone') return true;
      // The page opened for this step without its kept history, and its
      // text entries went: one held by the step goes with them, else no
      // editor could ever take it and every later step would stop on it.
      if (result === 'failed' && entry.kind === 'text' && journal && (journal.drops ?? 0) !== drops.get(pageId)) return true;
      if (journal && result === 'applied') {
        const redoGone = direction === 'undo' && entry.grp !== undefined && redoGoneMeanwhile.has(entry.grp);
        if (!redoGone) {
          targetOf(journal, direction).push({
            kind: entry.kind,
            seq: ++sequence,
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
        const journal = journals.get(pageId)!;
        if (!landed(i, applyInEditor(journal, liveEditor(pageId)!, direction))) return applied;
      }
      for (let i = inEditors.length; i < order.length; i++) {
        const { pageId, entry } = order[i];
        const ready = await waitForTarget(pageId, entry.kind, entry);
        const journal = journals.get(pageId);
        const result = journal && ready ? await applyJournalEntry(pageId, journal, entry, direction) : 'failed';
        if (!landed(i, result)) return applied;
      }
    } finally {
      notify();
    }
    if (applied) return true;
  }
}

// What the undo journal holds, in one object: each page's own lists, the
// counters that order steps and groups, the groups running now, the moved
// text still on its way and the queue of steps. It lives in memory only and
// spans the one open notebook.

import type { EditorHistorySnapshot, HistoryEditor } from './editorHistory';
import type { ObjectsSnapshot, Page } from '../data/types';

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

/**
 * One change of objects on one or more pages; shared by the journals of every
 * page it touches, so one undo restores them all.
 */
export interface ObjectsUndoRecord {
  before: ObjectsSnapshot[];
  after?: ObjectsSnapshot[];
}

/** The ink layer's own undo, each returning whether the drawing changed. */
export interface InkUndoController {
  undo(): boolean | Promise<boolean>;
  redo(): boolean | Promise<boolean>;
}

/** Brings a page's spread on screen; settles when it is there or gave up. */
export type PageOpener = (pageId: string) => Promise<void>;

/**
 * Text that the flow wrote into the record of a page without a live editor:
 * the record's text before and after. While the page has no editor the
 * step is undone and redone on the record itself.
 */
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

export interface MetaUndoItem {
  before: PageMetaSnapshot;
  keys: string;
  /** Time of the last edit merged into it; 0 for an item that never merges. */
  at: number;
  after?: PageMetaSnapshot;
}

export interface PageJournal {
  order: JournalEntry[];
  /** The page's last text change came from a journal step. */
  replayedLast?: boolean;
  /** The newest record write of the flow that the live editor has taken in. */
  adoptedSeq?: number;
  redo: JournalEntry[];
  textDepth: number;
  metaU: MetaUndoItem[];
  metaR: MetaUndoItem[];
  objU: ObjectsUndoRecord[];
  objR: ObjectsUndoRecord[];
  saved?: EditorHistorySnapshot;
  /** How often the page's text entries were dropped (its history was lost). */
  drops?: number;
  ink?: InkUndoController;
}

/**
 * The editor registered for a page now, destroyed or not: the page
 * editors' registry, which sits above the journal and hands it this.
 */
export type RegisteredEditor = (pageId: string) => HistoryEditor | undefined;

/**
 * What became of a step's entry: applied, not applied, or gone with the
 * editor event it stood for, which had nothing left to change.
 */
export type Outcome = 'applied' | 'failed' | 'gone';

export interface UndoState {
  /** Each page's lists, by page id. */
  journals: Map<string, PageJournal>;
  /** Finds a page's editor in the page editors' registry. */
  registeredEditor: RegisteredEditor;
  /** The newest entry's number: one count over every page tells which step is the newest. */
  sequence: number;
  /** The newest group's number. */
  groupCounter: number;
  /**
   * The group of the function running now. It is set only while a group's
   * function runs without a wait: what other code records while that
   * function waits on the store (a sticky note saved, a stroke, typing) is
   * no part of it.
   */
  currentGroup: number | undefined;
  /** An editor is undoing or redoing a step of the journal. */
  replaying: boolean;
  opener: PageOpener | undefined;
  version: number;
  listeners: Set<() => void>;
  /**
   * Object records undone and not redone since: a record shared by two
   * pages must not be undone twice through both pages' entries.
   */
  undoneRecords: WeakSet<ObjectsUndoRecord>;
  /**
   * Groups whose steps to redo went while an undo was under way: the
   * entries of such a group that the undo reverts after that get no redo
   * either, or a redo would bring back part of a move.
   */
  redoGoneMeanwhile: Set<number>;
  /**
   * While set, text entries recorded join this group: the flow moving text
   * between pages runs its changes inside it, so they and the change that
   * caused them are one step.
   */
  flowGroup: number | undefined;
  /**
   * Moved text handed to the notebook view for a page that is not on
   * screen, by its HTML, with the group of its cut: the view writes it into
   * the record later (`prependOverflowToPage`).
   */
  unclaimedFlows: Map<string, number[]>;
  handOver: { claimed: boolean } | undefined;
  /**
   * Writes of moved text into records that are still out: a step waits for
   * them, else it could revert one side of a move whose other side lands later.
   */
  flowWrites: Set<Promise<unknown>>;
  /**
   * Steps run one at a time, whoever asks (keys, the Edit menu, the
   * toolbar): a step that waits for its page would otherwise let the next
   * one take the lists as they stand and revert steps out of order.
   */
  stepQueue: Promise<unknown>;
  /**
   * Steps asked for and not yet done. A running step holds the entries it
   * applies outside the lists.
   */
  stepsUnderWay: number;
  /**
   * The step whose entries are being put in place now: until it settles,
   * some of its pages hold their text as the step leaves it and others
   * still as before.
   */
  applying: Promise<unknown> | undefined;
}

export const undoState: UndoState = {
  journals: new Map(),
  registeredEditor: () => undefined,
  sequence: 0,
  groupCounter: 0,
  currentGroup: undefined,
  replaying: false,
  opener: undefined,
  version: 0,
  listeners: new Set(),
  undoneRecords: new WeakSet(),
  redoGoneMeanwhile: new Set(),
  flowGroup: undefined,
  unclaimedFlows: new Map(),
  handOver: undefined,
  flowWrites: new Set(),
  stepQueue: Promise.resolve(),
  stepsUnderWay: 0,
  applying: undefined,
};

/** The number of a new entry, newer than every entry before it. */
export const nextSeq = (): number => ++undoState.sequence;

/** The number of a new group. */
export const newGroup = (): number => ++undoState.groupCounter;

export function notify() {
  undoState.version++;
  for (const listener of [...undoState.listeners]) listener();
}

export function subscribeUndoJournal(listener: () => void): () => void {
  undoState.listeners.add(listener);
  return () => undoState.listeners.delete(listener);
}

export const undoJournalVersion = () => undoState.version;

export function journalOf(pageId: string): PageJournal {
  let journal = undoState.journals.get(pageId);
  if (!journal) {
    journal = { order: [], redo: [], textDepth: 0, metaU: [], metaR: [], objU: [], objR: [] };
    undoState.journals.set(pageId, journal);
  }
  return journal;
}

/** Where the journal finds the pages' live editors from now on. */
export function readEditorsFrom(lookup: RegisteredEditor): void {
  undoState.registeredEditor = lookup;
}

export function liveEditor(pageId: string): HistoryEditor | undefined {
  const editor = undoState.registeredEditor(pageId);
  return editor && !editor.isDestroyed ? editor : undefined;
}

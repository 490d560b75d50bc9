// Keeping a page editor's own undo history across the editor's life: when a
// page turns away its editor is destroyed, and the history must come back
// with the next editor of that page.

import { closeHistory, redo, redoDepth, undo, undoDepth } from '@tiptap/pm/history';
import type { Node as PMNode, Schema } from '@tiptap/pm/model';
import type { Command, EditorState, Transaction } from '@tiptap/pm/state';
import { docToHtml, htmlToDocKeepingSpaces, pageSchema } from '../document/schema';
import { KEPT_HISTORY_STATES } from './constants';

/// What the journal needs of a page editor (a Tiptap editor is one).
export interface HistoryEditor {
  readonly state: EditorState;
  readonly view: { dispatch(tr: Transaction): void };
  readonly isDestroyed: boolean;
}

/// Documents reached by undoing (oldest first), the current one at `cur`, then
/// those reached by redoing (nearest first); each as editor JSON.
export interface EditorHistorySnapshot {
  docs: unknown[];
  cur: number;
}

export function historyDepths(state: EditorState): { undo: number; redo: number } {
  return { undo: undoDepth(state), redo: redoDepth(state) };
}

// Applies `command` to `state` alone, never to a view; null when it refuses.
function applyDetached(state: EditorState, command: Command): EditorState | null {
  let next: EditorState | null = null;
  const ran = command(state, (tr) => {
    next = state.apply(tr);
  });
  return ran ? next : null;
}

function chain(state: EditorState, command: Command, times: number): unknown[] {
  const docs: unknown[] = [];
  let current = state;
  for (let i = 0; i < times; i++) {
    const next = applyDetached(current, command);
    if (!next) break;
    docs.push(next.doc.toJSON());
    current = next;
  }
  return docs;
}

/// The editor's history as documents, at most 60 each way; undefined when it
/// has none or cannot be read. The live editor is not touched.
export function snapshotEditorHistory(editor: HistoryEditor): EditorHistorySnapshot | undefined {
  try {
    const { state } = editor;
    const depths = historyDepths(state);
    if (depths.undo === 0 && depths.redo === 0) return undefined;
    const undone = chain(state, undo, Math.min(depths.undo, KEPT_HISTORY_STATES)).reverse();
    const redone = chain(state, redo, Math.min(depths.redo, KEPT_HISTORY_STATES));
    return { docs: [...undone, state.doc.toJSON(), ...redone], cur: undone.length };
  } catch {
    return undefined;
  }
}

/// Editor JSON as text in which an unset attribute and an empty one read the
/// same: a reloaded page parses an unset font or colour from its HTML as "",
/// where the editor that wrote it held null.
export function docKey(json: unknown): string {
  return JSON.stringify(json, (key, value: unknown) => {
    if (key !== 'attrs' || !value || typeof value !== 'object') return value;
    const set = Object.entries(value as Record<string, unknown>).filter(([, v]) => v !== null && v !== '');
    return set.length ? Object.fromEntries(set) : undefined;
  });
}

const docText = (doc: PMNode) => docKey(doc.toJSON());

/// The document as a page editor shows it after its HTML was stored and
/// loaded again: styles come back in the engine's own form ("#f00" as
/// "rgb(255, 0, 0)"), unset ones as "".
function reloaded(schema: Schema, doc: PMNode): PMNode {
  return htmlToDocKeepingSpaces(schema, docToHtml(schema, doc));
}

/// Whether `shown` is the kept document `json`, as written or as reloaded.
function showsKept(shown: PMNode, json: unknown): boolean {
  const text = docText(shown);
  if (text === docKey(json)) return true;
  try {
    return text === docText(reloaded(shown.type.schema, shown.type.schema.nodeFromJSON(json)));
  } catch {
    return false;
  }
}

function replaceWhole(state: EditorState, doc: PMNode): Transaction {
  return state.tr.replaceWith(0, state.doc.content.size, doc.content);
}

/// Rebuilds `saved` as the new editor's history when the editor shows the kept
/// current document. On any failure the editor is put back to the document it
/// showed (the stored page), out of history. Answers whether the kept
/// history is now the editor's.
export function restoreEditorHistory(editor: HistoryEditor, saved: EditorHistorySnapshot | undefined): boolean {
  if (!saved || saved.docs.length < 2) return false;
  const shown = editor.state.doc;
  const keptText = docKey(saved.docs[saved.cur]);
  if (!showsKept(shown, saved.docs[saved.cur])) return false;
  let touched = false;
  try {
    const { schema } = editor.state;
    const docs = saved.docs.map((json) => schema.nodeFromJSON(json));
    touched = true;
    // No transaction of the replay may start a save, a pull-back or a text
    // entry: each document is only a step of the history being rebuilt.
    editor.view.dispatch(
      replaceWhole(editor.state, docs[0]).setMeta('addToHistory', false).setMeta('preventUpdate', true),
    );
    for (const doc of docs.slice(1)) {
      editor.view.dispatch(closeHistory(replaceWhole(editor.state, doc)).setMeta('preventUpdate', true));
    }
    for (let i = docs.length - 1 - saved.cur; i > 0; i--) {
      undo(editor.state, (tr) => editor.view.dispatch(tr.setMeta('preventUpdate', true)));
    }
    if (docText(editor.state.doc) === keptText) {
      // Typing right after the page opens would join the last replayed
      // event, which spans the whole page: a word typed then would be undone
      // with a move of text, and the kept state of that move would no
      // longer be the text it moved.
      editor.view.dispatch(closeHistory(editor.state.tr).setMeta('preventUpdate', true));
      return true;
    }
  } catch {
    // falls through to putting the shown document back
  }
  if (touched && !editor.isDestroyed) {
    try {
      // Left on an older document, the editor's next save would write it over
      // the page.
      editor.view.dispatch(
        replaceWhole(editor.state, shown).setMeta('addToHistory', false).setMeta('preventUpdate', true),
      );
    } catch {
      // the editor is gone; nothing of it can be saved
    }
  }
  return false;
}

/// The kept history of a closed page whose record the flow changed from
/// `before` to `after`: the new text becomes its newest state, so that the
/// change is the page's newest text event when its editor opens again. Kept
/// states that do not end in `before` are of no use any more.
export function extendKeptHistory(
  saved: EditorHistorySnapshot | undefined,
  before: string,
  after: string,
): EditorHistorySnapshot {
  const schema = pageSchema();
  const beforeDoc = htmlToDocKeepingSpaces(schema, before || '<p></p>');
  const afterJson = htmlToDocKeepingSpaces(schema, after || '<p></p>').toJSON();
  if (!saved || !showsKept(beforeDoc, saved.docs[saved.cur])) return { docs: [beforeDoc.toJSON(), afterJson], cur: 1 };
  const docs = [...saved.docs.slice(0, saved.cur + 1), afterJson];
  const drop = Math.max(0, docs.length - 1 - KEPT_HISTORY_STATES);
  return { docs: docs.slice(drop), cur: docs.length - 1 - drop };
}

/// A journal step set the record of a closed page to `html` and moved the
/// kept history's current state with it. That state came from the editor's
/// own redo or undo, which can differ from the text the flow moved (changes
/// kept out of the history were mapped into its events): the record is what
/// the page shows when it opens, so it becomes the kept state. Left as it
/// was, the page's next editor would not take the history back, and every
/// text step of the page would go.
export function settleKeptState(saved: EditorHistorySnapshot, html: string) {
  const shown = htmlToDocKeepingSpaces(pageSchema(), html || '<p></p>');
  if (!showsKept(shown, saved.docs[saved.cur])) saved.docs[saved.cur] = shown.toJSON();
}

import type { ChainedCommands, Editor } from '@tiptap/core';
import { DOMSerializer } from '@tiptap/pm/model';
import { PluginKey } from '@tiptap/pm/state';
import { runAsUndoGroup } from '../undo/journal';

/** One page editor's part of a selection across the spread. */
export interface SpreadRange {
  from: number;
  to: number;
}

/** The painted part of a cross-page selection in one page editor. */
export const spreadSelKey = new PluginKey<SpreadRange | null>('spreadSel');

export interface SpreadSelectionRange extends SpreadRange {
  editor: Editor;
}

/** Ranges in page order, at most one per editor; null when there is none. */
export type SpreadSelection = SpreadSelectionRange[] | null;

/** The one selection across the spread of the application. */
const spreadSelectionState: { selection: SpreadSelection; applying: boolean } = {
  selection: null,
  applying: false,
};

const hasContent = (range: SpreadRange) => range.to > range.from;
const live = (range: SpreadSelectionRange) => !range.editor.isDestroyed;

export function getSpreadSelection(): SpreadSelection {
  return spreadSelectionState.selection;
}

export function isApplyingToSpreadSelection(): boolean {
  return spreadSelectionState.applying;
}

/** The last caret position inside the document's last block. */
export function docEndPos(editor: Editor): number {
  return Math.max(1, editor.state.doc.content.size - 1);
}

function paint(editor: Editor, range: SpreadRange | null) {
  if (editor.isDestroyed) return;
  const tr = editor.state.tr.setMeta(spreadSelKey, range).setMeta('addToHistory', false).setMeta('preventUpdate', true);
  editor.view.dispatch(tr);
}

/** Stores the ranges (null when none has content) and paints them. */
export function setSpreadSelection(ranges: SpreadSelectionRange[] | null) {
  const previous = spreadSelectionState.selection ?? [];
  const next = ranges && ranges.some(hasContent) ? ranges.map((r) => ({ ...r })) : null;
  spreadSelectionState.selection = next;
  for (const old of previous) {
    if (!next?.some((r) => r.editor === old.editor)) paint(old.editor, null);
  }
  for (const range of next ?? []) paint(range.editor, { from: range.from, to: range.to });
}

/**
 * The selection's HTML, slice after slice, and its text with a line break
 * between blocks and between ranges.
 */
export function spreadSelectionContent(): { html: string; text: string } | null {
  const selection = spreadSelectionState.selection;
  if (!selection) return null;
  const ranges = selection.filter((r) => live(r) && hasContent(r));
  const box = document.createElement('div');
  for (const { editor, from, to } of ranges) {
    const serializer = DOMSerializer.fromSchema(editor.schema);
    // Each piece keeps its blocks, so two pieces never run together as one word.
    box.append(serializer.serializeFragment(editor.state.doc.slice(from, to, true).content, { document }));
  }
  const text = ranges.map(({ editor, from, to }) => editor.state.doc.textBetween(from, to, '\n')).join('\n');
  return { html: box.innerHTML, text };
}

/**
 * Deletes every range as one undo step and returns the editor to type
 * into, its caret where the first range began.
 */
export async function deleteSpreadSelection(): Promise<Editor | null> {
  const selection = spreadSelectionState.selection;
  if (!selection) return null;
  setSpreadSelection(null);
  await runAsUndoGroup(async () => {
    for (const { editor, from, to } of selection) {
      if (live({ editor, from, to }) && from < to) editor.view.dispatch(editor.state.tr.delete(from, to));
    }
  });
  const target = selection.find(hasContent) ?? selection[0];
  if (!target || target.editor.isDestroyed) return null;
  const caret = Math.min(target.from, docEndPos(target.editor));
  target.editor.chain().focus().setTextSelection(caret).run();
  return target.editor;
}

/**
 * Runs `fn`'s commands over every range as one undo step; the selection
 * stays painted where its text now stands.
 */
export function applyToSpreadSelection(fn: (chain: ChainedCommands) => ChainedCommands): boolean {
  const selection = spreadSelectionState.selection;
  if (!selection) return false;
  let applied = false;
  spreadSelectionState.applying = true;
  try {
    void runAsUndoGroup(async () => {
      for (const { editor, from, to } of selection) {
        if (editor.isDestroyed || from >= to) continue;
        if (fn(editor.chain().setTextSelection({ from, to })).run()) applied = true;
      }
    });
  } finally {
    spreadSelectionState.applying = false;
  }
  setSpreadSelection(
    selection.flatMap(({ editor }) => {
      const mapped = editor.isDestroyed ? null : spreadSelKey.getState(editor.state);
      return mapped && mapped.from < mapped.to ? [{ editor, from: mapped.from, to: mapped.to }] : [];
    }),
  );
  return applied;
}

/**
 * Called by a page editor after its text changed: a change made outside
 * `applyToSpreadSelection` ends the selection on every page, once the
 * transaction that made it has finished.
 */
export function onSpreadEditorChanged(editor: Editor) {
  if (spreadSelectionState.applying) return;
  if (!spreadSelectionState.selection?.some((r) => r.editor === editor)) return;
  queueMicrotask(() => setSpreadSelection(null));
}

import type { Editor } from '@tiptap/core';
import { readEditorsFrom } from '../data/journal';

// One live editor per page, whoever shows the page: the page editor registers
// its own, and the view, the toolbar, the object actions and the undo journal
// look them up here.
const live = new Map<string, Editor>();

// The undo journal sits below the editors and is handed the lookup. It also
// sees an editor that is destroyed and not yet gone: its history is kept.
readEditorsFrom((pageId) => live.get(pageId));

/** Makes `editor` the page's live editor until the returned function runs.
 * That function forgets only this editor: a newer editor of the same page,
 * registered before this one went, stays. */
export function registerLiveEditor(pageId: string, editor: Editor): () => void {
  live.set(pageId, editor);
  return () => {
    if (live.get(pageId) === editor) live.delete(pageId);
  };
}

/** The page's live, not destroyed editor; null when the page shows none. */
export function liveEditorOf(pageId: string): Editor | null {
  const editor = live.get(pageId);
  return editor && !editor.isDestroyed ? editor : null;
}

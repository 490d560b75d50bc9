import type { Editor } from '@tiptap/core';

/// The live, not destroyed editor of a page on screen, found through the
/// page's element; null when the page shows none.
export function liveEditorOfPage(pageId: string): Editor | null {
  const element = document.querySelector(`.page[data-page-id="${CSS.escape(pageId)}"] .ProseMirror`) as
    | (Element & { editor?: Editor })
    | null;
  const editor = element?.editor;
  return editor && !editor.isDestroyed ? editor : null;
}

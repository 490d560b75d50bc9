import type { Editor } from '@tiptap/core';
import { useEffect } from 'react';
import { applyToSpreadSelection, getSpreadSelection } from '../spreadSelection';
import { HIGHLIGHT_ARMED_CLASS } from './constants';

type EditorElement = HTMLElement & { editor?: Editor };

/** The page editor whose element holds `target`, if any. */
function pageEditorAt(target: EventTarget | null): Editor | null {
  if (!(target instanceof Element)) return null;
  const element = target.closest<EditorElement>('.ProseMirror');
  return element?.editor ?? null;
}

function highlightAfterDrag(editor: Editor | null, color: string) {
  if (getSpreadSelection()) {
    applyToSpreadSelection((chain) => chain.setHighlight(color));
    return;
  }
  if (!editor || editor.isDestroyed || !editor.isEditable || editor.state.selection.empty) return;
  const end = editor.state.selection.to;
  editor.chain().focus().setHighlight(color).setTextSelection(end).run();
}

/**
 * While `color` is set, every drag across words of a page highlights them;
 * Escape calls `disarm`. Leaving (or unmounting) takes everything away,
 * so no later notebook highlights with nothing armed.
 */
export function useHighlighter(color: string | null, disarm: () => void) {
  useEffect(() => {
    if (!color) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onRelease = (event: Event) => {
      const editor = pageEditorAt(event.target);
      if (!editor) return;
      clearTimeout(timer);
      // After the release has set the selection.
      timer = setTimeout(() => highlightAfterDrag(editor, color), 0);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') disarm();
    };
    document.body.classList.add(HIGHLIGHT_ARMED_CLASS);
    document.addEventListener('mouseup', onRelease);
    document.addEventListener('touchend', onRelease);
    document.addEventListener('keydown', onKey);
    return () => {
      clearTimeout(timer);
      document.body.classList.remove(HIGHLIGHT_ARMED_CLASS);
      document.removeEventListener('mouseup', onRelease);
      document.removeEventListener('touchend', onRelease);
      document.removeEventListener('keydown', onKey);
    };
  }, [color, disarm]);
}

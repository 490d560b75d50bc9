import { useEffect, useState } from 'react';
import { isTextTarget } from './isTextTarget';

/**
 * Until `key` is let go, its repeats reach nothing: a Delete held on an object
 * must not go on to delete the text that takes the focus after it.
 */
function swallowRepeats(key: string) {
  const onDown = (event: KeyboardEvent) => {
    if (event.key !== key || !event.repeat) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  const onUp = (event: KeyboardEvent) => {
    if (event.key !== key) return;
    window.removeEventListener('keydown', onDown, true);
    window.removeEventListener('keyup', onUp, true);
  };
  window.addEventListener('keydown', onDown, true);
  window.addEventListener('keyup', onUp, true);
}

/**
 * One selected object per layer. While one is selected, Delete or Backspace
 * outside text fields deletes it, Escape and a press outside `keepSelector`
 * (heard before anything else handles it) clear the selection, and so does
 * the focus moving elsewhere (Tab onto the text or another object).
 */
export function useLayerSelection(keepSelector: string, onDelete: (id: string) => void) {
  const [selected, setSelected] = useState<string | null>(null);
  useEffect(() => {
    if (selected === null) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        setSelected(null);
        // The object pressed took the focus; unselected, it gives it up, so
        // the keys go back to the notebook (the arrows turn pages again).
        const focused = document.activeElement;
        if (focused instanceof HTMLElement && focused.closest(keepSelector)) focused.blur();
      }
      else if ((event.key === 'Delete' || event.key === 'Backspace') && !isTextTarget(event.target)) {
        event.preventDefault();
        // The object that had the focus goes: the focus goes back to the
        // page's text, its caret where it was, rather than to nowhere.
        const focused = document.activeElement;
        const text =
          focused instanceof HTMLElement && focused.closest(keepSelector)
            ? focused.closest('.page')?.querySelector<HTMLElement>('.ProseMirror')
            : null;
        setSelected(null);
        onDelete(selected);
        if (text) {
          swallowRepeats(event.key);
          text.focus({ preventScroll: true });
        }
      }
    };
    const onPress = (event: Event) => {
      if (!(event.target instanceof Element && event.target.closest(keepSelector))) setSelected(null);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('focusin', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('focusin', onPress, true);
    };
  }, [selected, keepSelector, onDelete]);
  return [selected, setSelected] as const;
}

import { useEffect } from 'react';
import { ESCAPE_CLOSABLE_BACKDROPS } from './constants';

/// Escape that nothing else handled clicks the backdrop of the topmost dialog
/// (the last in document order); what that click does is the dialog's choice.
/// The name-clash prompt needs an answer and is passed over.
export function useEscapeClosesTopDialog() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      const backdrops = document.querySelectorAll<HTMLElement>(ESCAPE_CLOSABLE_BACKDROPS);
      backdrops[backdrops.length - 1]?.click();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

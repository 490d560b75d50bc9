import { useLayoutEffect, useRef } from 'react';

/**
 * A Previous control goes off on the first spread; when it had the focus,
 * the focus passes to its Next partner rather than falling to the page body.
 * Gives the refs of the two buttons.
 */
export function useFocusPassesOn(off: boolean) {
  const from = useRef<HTMLButtonElement>(null);
  const to = useRef<HTMLButtonElement>(null);
  // Read while rendering: once the button is disabled it has lost the focus.
  const hadFocus = useRef(false);
  hadFocus.current = typeof document !== 'undefined' && from.current !== null && document.activeElement === from.current;
  useLayoutEffect(() => {
    if (off && hadFocus.current) to.current?.focus();
  }, [off]);
  return { from, to };
}

import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { POPOVER_EDGE } from './constants';
import { popoverShift } from './placement';

/**
 * A popover under its button, moved left when it would cross the window's
 * right edge. With `focusField` its first field takes the focus once it is
 * in place.
 */
export function ToolbarPopover({
  className,
  focusField = false,
  children,
}: {
  className: string;
  focusField?: boolean;
  children: ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  // After every layout: the content and the window may both have changed.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.left = '0px';
    const shift = popoverShift(el.getBoundingClientRect().right, window.innerWidth, POPOVER_EDGE);
    if (shift > 0) el.style.left = `${-shift}px`;
  });
  // Not before it is placed, and never by scrolling: a field focused while the
  // popover still crossed the window's edge would scroll the whole screen
  // sideways, and the placement would then measure a scrolled window.
  useLayoutEffect(() => {
    if (focusField) box.current?.querySelector<HTMLElement>('input, textarea')?.focus({ preventScroll: true });
  }, [focusField]);
  return (
    <div ref={box} className={`tb-pop ${className}`}>
      {children}
    </div>
  );
}

import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { POPOVER_EDGE } from './constants';
import { popoverShift } from './placement';

/// A popover under its button, moved left when it would cross the window's
/// right edge.
export function ToolbarPopover({ className, children }: { className: string; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  // After every layout: the content and the window may both have changed.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.left = '0px';
    const shift = popoverShift(el.getBoundingClientRect().right, window.innerWidth, POPOVER_EDGE);
    if (shift > 0) el.style.left = `${-shift}px`;
  });
  return (
    <div ref={box} className={`tb-pop ${className}`}>
      {children}
    </div>
  );
}

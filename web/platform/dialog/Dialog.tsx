import { useLayoutEffect, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import { openDialog } from './dialogStack';

export interface DialogProps {
  /** The dialog's accessible name. */
  label: string;
  /** "alertdialog" for confirmations of a step that moves the user's notebooks. */
  role?: 'dialog' | 'alertdialog';
  /** The box's classes: `modal` for a plain box, `panel` for a titled panel. */
  className?: string;
  /** Added to the backdrop's class. */
  backdropClassName?: string;
  /**
   * Called on Escape and on a click beside the box; the dialog decides what
   * it does (most close, some refuse while busy). Without it the dialog
   * needs an answer: neither closes it, and it stands above the others.
   */
  onClose?: () => void;
  children?: ReactNode;
}

/**
 * The one modal dialog of the app: a box over a full-window backdrop that
 * takes the focus when it opens, keeps Tab inside, closes on Escape through
 * the one stack of open dialogs and gives the focus back when it goes.
 */
export function Dialog({ label, role = 'dialog', className = 'modal', backdropClassName, onClose, children }: DialogProps) {
  const backdrop = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  // Read while rendering: by the time effects run, a field of the dialog may
  // already hold the focus.
  const [opener] = useState(() => (typeof document === 'undefined' ? null : document.activeElement));
  const [needsAnswer] = useState(() => onClose === undefined);
  const close = useRef(onClose);
  useLayoutEffect(() => {
    close.current = onClose;
  });
  useLayoutEffect(() => {
    if (!backdrop.current || !box.current) return;
    return openDialog(
      { backdrop: backdrop.current, box: box.current, close: needsAnswer ? undefined : () => close.current?.() },
      opener,
    );
  }, [opener, needsAnswer]);

  return (
    <div
      ref={backdrop}
      className={backdropClassName ? `modal-backdrop ${backdropClassName}` : 'modal-backdrop'}
      role={needsAnswer ? 'presentation' : undefined}
      onClick={(event) => {
        if (event.target === event.currentTarget) close.current?.();
      }}
    >
      <div ref={box} className={className} role={role} aria-modal="true" aria-label={label} tabIndex={-1}>
        {children}
      </div>
    </div>
  );
}

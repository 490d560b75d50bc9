import { useEffect, useEffectEvent, useRef } from 'react';
import type { ReactNode } from 'react';
import { ESCAPE_CLOSABLE_BACKDROPS } from './constants';

/// Whether `backdrop` is the topmost dialog that Escape may close: the last
/// such backdrop in document order.
function isTopmost(backdrop: Element | null): boolean {
  const all = document.querySelectorAll(ESCAPE_CLOSABLE_BACKDROPS);
  return backdrop !== null && all[all.length - 1] === backdrop;
}

/// The titled panel that the notebook's dialogs and menus are built on. It
/// closes on Escape (even when a field inside it cancelled the key), on a
/// click beside it and with its × button; `onClose` may be called twice for
/// one press and must be harmless when repeated.
export function PanelDialog({
  title,
  className,
  onClose,
  children,
}: {
  title: string;
  /// Added to the panel's class, for a panel's own size.
  className?: string;
  onClose: () => void;
  children?: ReactNode;
}) {
  const backdrop = useRef<HTMLDivElement>(null);
  const close = useEffectEvent(() => onClose());

  useEffect(() => {
    let pending: number | undefined;
    // Capture phase: decided before any field sees the key, while every open
    // dialog is still in the document. Only the topmost closes, so one press
    // never closes two stacked dialogs; the close waits until the key's
    // dispatch is over, since a dialog unmounted in between would make the
    // one below it look topmost.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || !isTopmost(backdrop.current)) return;
      window.clearTimeout(pending);
      pending = window.setTimeout(() => close(), 0);
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.clearTimeout(pending);
    };
  }, []);

  return (
    <div
      ref={backdrop}
      className="modal-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className={className ? `panel ${className}` : 'panel'} role="dialog" aria-label={title} onClick={(event) => event.stopPropagation()}>
        <div className="panel-head">
          <h2>{title}</h2>
          <button type="button" className="icon-btn" aria-label="Close" title="Close" onClick={onClose}>
            ×
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

import type { ReactNode } from 'react';
import { PANEL_CLOSE } from './constants';
import { Dialog } from './dialog/Dialog';

/**
 * The titled panel that the notebook's dialogs and menus are built on: a head
 * with the title and a × button, then the content. It closes on Escape, on a
 * click beside it and with its × button.
 */
export function PanelDialog({
  title,
  label = title,
  className,
  onClose,
  children,
}: {
  title: string;
  /** The accessible name, when it differs from the title shown. */
  label?: string;
  /** Added to the panel's class, for a panel's own size. */
  className?: string;
  onClose: () => void;
  children?: ReactNode;
}) {
  return (
    <Dialog label={label} className={className ? `panel ${className}` : 'panel'} onClose={onClose}>
      <div className="panel-head">
        <h2>{title}</h2>
        <button type="button" className="icon-btn" aria-label={PANEL_CLOSE} title={PANEL_CLOSE} onClick={onClose}>
          ×
        </button>
      </div>
      {children}
    </Dialog>
  );
}

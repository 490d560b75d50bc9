import type { ReactNode } from 'react';

export interface ModalProps {
  label: string;
  /// "alertdialog" for the confirmations that move notebooks to the trash.
  role?: 'dialog' | 'alertdialog';
  onClose: () => void;
  children: ReactNode;
}

/// A modal box over a backdrop; a click on the backdrop closes it, and so does
/// Escape (the root clicks the topmost backdrop).
export function Modal({ label, role = 'dialog', onClose, children }: ModalProps) {
  return (
    <div
      className="modal-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="modal" role={role} aria-label={label}>
        {children}
      </div>
    </div>
  );
}

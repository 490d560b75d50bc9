import { DIALOG_TEXTS as T } from './constants';
import { Dialog } from '../../platform/dialog/Dialog';
import { useActOnce } from './useActOnce';

export interface ConfirmTrashDialogProps {
  label: string;
  heading: string;
  text: string;
  onConfirm: () => Promise<void>;
  onClose: () => void;
}

/** Asks before notebooks go to the trash; "Cancel" has the focus. */
export function ConfirmTrashDialog({ label, heading, text, onConfirm, onClose }: ConfirmTrashDialogProps) {
  const [acting, act] = useActOnce();
  return (
    <Dialog label={label} role="alertdialog" onClose={onClose}>
      <h2>{heading}</h2>
      <p className="dim">{text}</p>
      <div className="modal-actions">
        <button type="button" className="btn" autoFocus onClick={onClose}>
          {T.cancel}
        </button>
        <button type="button" className="btn danger-btn" disabled={acting} onClick={() => void act(onConfirm)}>
          {T.moveToTrash}
        </button>
      </div>
    </Dialog>
  );
}

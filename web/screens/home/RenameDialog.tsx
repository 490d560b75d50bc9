import { useState } from 'react';
import { DIALOG_TEXTS as T, NAME_MAX_LENGTH } from './constants';
import { Dialog } from '../../platform/dialog/Dialog';
import { useActOnce } from './useActOnce';

export interface RenameDialogProps {
  title: string;
  /** Stores the trimmed name (a blank one changes nothing), then closes. */
  onRename: (name: string) => Promise<void>;
  onClose: () => void;
}

export function RenameDialog({ title, onRename, onClose }: RenameDialogProps) {
  const [name, setName] = useState(title);
  const [acting, act] = useActOnce();
  const rename = () => act(() => onRename(name.trim()));
  return (
    <Dialog label={T.renameHeading} onClose={onClose}>
      <h2>{T.renameHeading}</h2>
      <input
        type="text"
        autoFocus
        aria-label={T.renameInput}
        maxLength={NAME_MAX_LENGTH}
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void rename();
        }}
      />
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onClose}>
          {T.cancel}
        </button>
        <button type="button" className="btn primary" disabled={acting} onClick={() => void rename()}>
          {T.rename}
        </button>
      </div>
    </Dialog>
  );
}

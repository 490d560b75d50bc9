import { useState } from 'react';
import { DIALOG_TEXTS as T, NAME_MAX_LENGTH } from './constants';
import { Dialog } from '../../platform/dialog/Dialog';
import { useActOnce } from './useActOnce';

export interface MergeDialogProps {
  /** The picked titles, in pick order. */
  titles: string[];
  placeholder: string;
  trashOriginals: boolean;
  onTrashOriginalsChange: (on: boolean) => void;
  /** Merges under the trimmed name; the dialog stays open when it fails. */
  onMerge: (name: string) => Promise<void>;
  onClose: () => void;
}

export function MergeDialog(props: MergeDialogProps) {
  const [name, setName] = useState('');
  const [acting, act] = useActOnce();
  const merge = () => act(() => props.onMerge(name.trim()));
  return (
    <Dialog label={T.mergeLabel} onClose={props.onClose}>
      <h2>{T.mergeHeading(props.titles.length)}</h2>
      <p className="dim">{T.mergeOrder(props.titles)}</p>
      <label>
        {T.mergeName}
        <input
          type="text"
          autoFocus
          maxLength={NAME_MAX_LENGTH}
          placeholder={props.placeholder}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') void merge();
          }}
        />
      </label>
      <label className="check merge-trash">
        <input
          type="checkbox"
          checked={props.trashOriginals}
          onChange={(event) => props.onTrashOriginalsChange(event.target.checked)}
        />
        {T.mergeTrash}
      </label>
      <p className="dim">{props.trashOriginals ? T.mergeTrashOn : T.mergeTrashOff}</p>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={props.onClose}>
          {T.cancel}
        </button>
        <button type="button" className="btn primary" disabled={acting} onClick={() => void merge()}>
          {T.merge}
        </button>
      </div>
    </Dialog>
  );
}

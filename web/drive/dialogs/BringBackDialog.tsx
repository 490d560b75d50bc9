import { useState } from 'react';
import { Dialog } from '../../platform/dialog/Dialog';
import { errorMessage } from '../../platform/errors';
import { BRING_BACK_TEXTS as T, DRIVE_DIALOG_TEXTS, progressText } from '../dialogTexts';
import { bringBackFromDrive, listDriveOnlyNotebooks, type DriveOnlyNotebook } from '../driveBringBack';
import { useLoadOnOpen } from './useLoadOnOpen';

export interface BringBackDialogProps {
  onClose: () => void;
  /** The report of a completed bring-back; the dialog closes after it. */
  onDone: (message: string) => void;
}

/**
 * Notebooks in the Drive folder that are not on this computer, to bring
 * back one by one or all together.
 */
export function BringBackDialog({ onClose, onDone }: BringBackDialogProps) {
  const [items, setItems] = useState<DriveOnlyNotebook[] | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(() => new Set());
  const [working, setWorking] = useState(false);
  const [progress, setProgress] = useState('');
  const [error, setError] = useState('');

  useLoadOnOpen(listDriveOnlyNotebooks, setItems, (failure) => setError(errorMessage(failure, T.readFailed)));

  const toggle = (fileId: string) =>
    setTicked((old) => {
      const next = new Set(old);
      if (!next.delete(fileId)) next.add(fileId);
      return next;
    });

  async function bringBack(chosen: DriveOnlyNotebook[]) {
    if (chosen.length === 0) return;
    setWorking(true);
    setError('');
    try {
      const { added, skipped } = await bringBackFromDrive(chosen, (done, total) => setProgress(progressText(done, total)));
      onDone(T.report(added, skipped));
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, T.bringFailed));
    } finally {
      setWorking(false);
      setProgress('');
    }
  }

  const loading = items === null && !error;
  return (
    <Dialog label={T.heading} onClose={() => !working && onClose()}>
      <h2>{T.heading}</h2>
      <p className="dim">{T.intro}</p>
      {loading && <p className="dim">{T.loading}</p>}
      {items?.length === 0 && <p className="dim">{T.empty}</p>}
      {items && items.length > 0 && (
        <ul className="drive-list" aria-label={T.listLabel}>
          {items.map((item) => (
            <li key={item.fileId}>
              <label className="check">
                <input
                  type="checkbox"
                  disabled={working}
                  checked={ticked.has(item.fileId)}
                  onChange={() => toggle(item.fileId)}
                />
                <span>
                  {item.title}
                  {item.stamp !== 0 && <span className="dim">{T.saved(new Date(item.stamp).toLocaleDateString())}</span>}
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
      {error && <p className="error-text">{error}</p>}
      <div className="modal-actions">
        <button type="button" className="btn" disabled={working} onClick={onClose}>
          {T.close}
        </button>
        {items && items.length > 0 && (
          <>
            <button
              type="button"
              className="btn"
              disabled={working || ticked.size === 0}
              onClick={() => void bringBack(items.filter((item) => ticked.has(item.fileId)))}
            >
              {working ? DRIVE_DIALOG_TEXTS.working(progress) : T.selected(ticked.size)}
            </button>
            <button type="button" className="btn primary" disabled={working} onClick={() => void bringBack(items)}>
              {T.everything(items.length)}
            </button>
          </>
        )}
      </div>
    </Dialog>
  );
}

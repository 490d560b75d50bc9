import { useCallback, useEffect, useState } from 'react';
import { isDeleteFromDriveOn, setDeleteFromDrive } from '../../data/notebooks';
import { Dialog } from '../../platform/dialog/Dialog';
import { isDesktopApp } from '../../platform/appInfo';
import { errorMessage } from '../../platform/errors';
import { DRIVE_MESSAGES, STORAGE_FULL_ERROR_NAME } from '../constants';
import { DRIVE_DIALOG_TEXTS as T, driveSyncSummary, progressText } from '../dialogTexts';
import { isDriveStorageFull } from '../driveApi';
import { connectDrive, disconnectDrive, isDriveConfigured, isDriveConnected } from '../driveAuth';
import { driveDecisionCount, driveSyncStatus, syncDrive, type DriveSyncState } from '../driveSync';
import { BringBackDialog } from './BringBackDialog';
import { FindDuplicatesDialog } from './FindDuplicatesDialog';
import './DriveDialogs.css';

type SubDialog = 'none' | 'bringBack' | 'duplicates';

function isStorageFull(error: unknown): boolean {
  return error instanceof Error && error.name === STORAGE_FULL_ERROR_NAME;
}

/**
 * Connecting, syncing, reviewing clashes left by background runs,
 * disconnecting, and what deleting a notebook for good does to its Drive
 * copy. A sync started here goes on when the dialog closes.
 */
export function DriveBackupDialog({ onClose }: { onClose: () => void }) {
  const [configured] = useState(isDriveConfigured);
  const [connected, setConnected] = useState(isDriveConnected);
  const [decisions, setDecisions] = useState(0);
  const [status, setStatus] = useState<DriveSyncState>({});
  const [storageFull, setStorageFull] = useState(isDriveStorageFull);
  const [deleteFromDrive, setDeleteFromDriveShown] = useState(isDeleteFromDriveOn);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState('');
  const [summary, setSummary] = useState('');
  const [error, setError] = useState('');
  const [sub, setSub] = useState<SubDialog>('none');
  const available = isDesktopApp && configured;

  // The records are read from the database: shown once they are in.
  const readRecords = useCallback(async (what: { status?: boolean; decisions?: boolean }) => {
    try {
      if (what.status) setStatus(await driveSyncStatus());
      if (what.decisions) setDecisions(await driveDecisionCount());
    } catch {
      // Unreadable records show as none; the next sync writes them again.
    }
  }, []);
  useEffect(() => {
    void readRecords({ status: true, decisions: true });
  }, [readRecords]);

  async function sync(connectFirst: boolean) {
    setBusy(true);
    setError('');
    setSummary('');
    try {
      if (connectFirst) {
        await connectDrive();
        setConnected(true);
      }
      const stats = await syncDrive({
        interactive: true,
        onProgress: (done, total) => setProgress(total > 0 ? progressText(done, total) : ''),
      });
      setStorageFull(false);
      await readRecords({ status: true, decisions: true });
      setSummary(driveSyncSummary(stats));
    } catch (failure) {
      if (isStorageFull(failure)) setStorageFull(true);
      // Host commands fail with their own sentence as plain text.
      else setError(errorMessage(failure, T.somethingWrong));
    } finally {
      setBusy(false);
      setProgress('');
    }
  }

  function disconnect() {
    // The revocation may take a while; here the connection is gone at once.
    void disconnectDrive();
    setConnected(false);
    setDecisions(0);
    setSummary(T.disconnected);
  }

  function keepInDrive() {
    setConfirming(false);
    setDeleteFromDrive(false);
    setDeleteFromDriveShown(false);
  }

  function confirmAlsoDelete() {
    setDeleteFromDrive(true);
    setDeleteFromDriveShown(true);
    setConfirming(false);
  }

  let state;
  if (!isDesktopApp) state = <p className="dim">{DRIVE_MESSAGES.desktopOnly}</p>;
  else if (!configured) state = <p className="dim">{T.notConfigured}</p>;
  else if (!connected) state = <p className="dim">{T.notConnected}</p>;
  else
    state = (
      <>
        <p className="dim">{T.connected}</p>
        {typeof status.lastSync === 'number' && (
          <p className="dim">{T.lastSynced(new Date(status.lastSync).toLocaleString())}</p>
        )}
        {decisions > 0 && (
          <p role="status">
            <strong>{T.decisions(decisions)}</strong>{' '}
            <button type="button" className="link-btn" disabled={busy} onClick={() => void sync(false)}>
              {T.reviewNow}
            </button>
          </p>
        )}
      </>
    );

  let primary: string;
  if (busy) primary = T.working(progress);
  else if (!connected) primary = T.connect;
  else if (storageFull) primary = T.retry;
  else primary = T.syncNow;

  return (
    <>
      <Dialog label={T.label} onClose={onClose}>
        <h2>{T.heading}</h2>
        {storageFull && (
          <div className="drive-full" role="alert">
            <p className="error-text">
              <strong>{T.storageFullTitle}</strong>
            </p>
            <p className="error-text">{DRIVE_MESSAGES.storageFull}</p>
            <p className="dim">{T.storageFullSafe}</p>
          </div>
        )}
        {state}
        {available && (
          <fieldset className="drive-delete">
            <legend>{T.deleteLegend}</legend>
            <label className="check">
              <input type="radio" name="drive-del" checked={!deleteFromDrive && !confirming} onChange={keepInDrive} />
              {T.keepInDrive}
            </label>
            <label className="check">
              <input
                type="radio"
                name="drive-del"
                checked={deleteFromDrive || confirming}
                onChange={() => {
                  if (!deleteFromDrive) setConfirming(true);
                }}
              />
              {T.alsoDelete}
            </label>
            {confirming && (
              <div className="drive-confirm">
                <p className="dim">{T.deleteConfirm}</p>
                <div className="modal-actions">
                  <button type="button" className="btn" onClick={() => setConfirming(false)}>
                    {T.cancel}
                  </button>
                  <button type="button" className="btn danger-btn" onClick={confirmAlsoDelete}>
                    {T.confirmAlsoDelete}
                  </button>
                </div>
              </div>
            )}
          </fieldset>
        )}
        {summary && <p className="dim">{summary}</p>}
        {error && <p className="error-text">{error}</p>}
        <div className="modal-actions">
          <button type="button" className="btn" onClick={onClose}>
            {T.close}
          </button>
          {available && connected && (
            <>
              <button type="button" className="btn" disabled={busy} onClick={() => setSub('bringBack')}>
                {T.bringBack}
              </button>
              <button type="button" className="btn" disabled={busy} onClick={() => setSub('duplicates')}>
                {T.findDuplicates}
              </button>
              <button type="button" className="btn" disabled={busy} onClick={disconnect}>
                {T.disconnect}
              </button>
            </>
          )}
          {available && (
            <button type="button" className="btn primary" disabled={busy} onClick={() => void sync(!connected)}>
              {primary}
            </button>
          )}
        </div>
      </Dialog>
      {sub === 'bringBack' && (
        <BringBackDialog
          onDone={(message) => {
            setSummary(message);
            void readRecords({ status: true });
          }}
          onClose={() => {
            setSub('none');
            void readRecords({ decisions: true });
          }}
        />
      )}
      {sub === 'duplicates' && <FindDuplicatesDialog onClose={() => setSub('none')} />}
    </>
  );
}

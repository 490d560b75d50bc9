import { useEffect, useRef, useState } from 'react';
import { APP_VERSION, isDesktopApp } from '../platform/appInfo';
import { Dialog } from '../platform/dialog/Dialog';
import { checkForUpdate, createCheckRunner, type UpdateCheckResult } from './checkForUpdate';
import { CHECK_EVERY_MS, CHECK_UPDATES_EVENT, FIRST_CHECK_MS, UPDATE_TEXTS as T } from './constants';
import {
  UpdateError,
  cancelDownload,
  cutNotes,
  installUpdate,
  relaunchApp,
  updateErrorText,
  updateProgressText,
  type UpdateProgress,
} from './installUpdate';
import { isUpdateSnoozed, snoozeUpdate } from './snooze';

/**
 * The update dialog, mounted once for the whole run: it runs the automatic
 * and manual checks, shows their results and installs an accepted update.
 */
export function UpdateDialog() {
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const [error, setError] = useState('');
  const [installed, setInstalled] = useState(false);
  const [hidden, setHidden] = useState(false);
  const putOff = useRef<string | null>(null);
  const running = useRef(false);
  /** The host's answer to a Cancel of this installation: whether it stopped the download. */
  const cancelling = useRef<Promise<boolean> | null>(null);

  useEffect(() => {
    const run = createCheckRunner({
      check: checkForUpdate,
      isInstalling: () => running.current,
      putOffVersion: () => putOff.current,
      isSnoozed: isUpdateSnoozed,
      show: (shown) => {
        setResult(shown);
        setError('');
        setHidden(false);
      },
      unhide: () => setHidden(false),
    });
    const onEvent = () => void run(true);
    window.addEventListener(CHECK_UPDATES_EVENT, onEvent);
    let first: number | undefined;
    let every: number | undefined;
    if (isDesktopApp) {
      first = window.setTimeout(() => void run(false), FIRST_CHECK_MS);
      every = window.setInterval(() => void run(false), CHECK_EVERY_MS);
    }
    return () => {
      window.removeEventListener(CHECK_UPDATES_EVENT, onEvent);
      window.clearTimeout(first);
      window.clearInterval(every);
    };
  }, []);

  if (!result || hidden) return null;
  const busy = progress !== null;
  // A required update that failed can be put off like any other: a bad
  // server must never leave the app covered.
  const required = result.kind === 'available' && result.required && !error;

  async function updateNow() {
    if (result?.kind !== 'available' || running.current) return;
    running.current = true;
    cancelling.current = null;
    setError('');
    try {
      await installUpdate(result.update, setProgress);
    } catch (failure) {
      // The download's failure can come before the answer to the Cancel.
      const cancelled = cancelling.current !== null && (await cancelling.current);
      setProgress(null);
      // A cancelled download leaves everything as it was before the click.
      setError(cancelled ? '' : updateErrorText(failure));
      if (failure instanceof UpdateError && failure.stage === 'restart') setInstalled(true);
      else running.current = false;
    }
  }

  function cancel() {
    cancelling.current ??= cancelDownload();
  }

  async function restartNow() {
    setError('');
    setProgress({ step: 'restart', percent: null });
    try {
      await relaunchApp();
    } catch (failure) {
      setProgress(null);
      setError(updateErrorText(failure));
    }
  }

  function dismiss() {
    if (busy) return;
    if (installed) {
      setHidden(true);
      return;
    }
    if (required) return;
    if (result?.kind === 'available') {
      putOff.current = result.version;
      snoozeUpdate(result.version);
    }
    setResult(null);
    setError('');
  }

  const status = progress && (
    <p className="dim" role="status">
      {updateProgressText(progress)}
    </p>
  );
  const errorText = error && <p className="error-text">{error}</p>;
  const closeOnly = (
    <div className="modal-actions">
      <button type="button" className="btn primary" onClick={dismiss}>
        {T.close}
      </button>
    </div>
  );

  let view;
  if (result.kind === 'available' && installed) {
    view = (
      <>
        <h2>{T.installedHeading}</h2>
        <p>{T.installedBody(result.version)}</p>
        {status}
        {errorText}
        <div className="modal-actions">
          <button type="button" className="btn" disabled={busy} onClick={dismiss}>
            {T.notNow}
          </button>
          <button type="button" className="btn primary" disabled={busy} onClick={() => void restartNow()}>
            {T.restartNow}
          </button>
        </div>
      </>
    );
  } else if (result.kind === 'available') {
    view = (
      <>
        <h2>{result.required ? T.requiredHeading : T.availableHeading}</h2>
        <p>{T.readyBody(result.version, APP_VERSION)}</p>
        {result.notes && (
          <p className="dim update-notes" style={{ whiteSpace: 'pre-wrap' }}>
            {cutNotes(result.notes)}
          </p>
        )}
        {result.required && <p>{T.requiredLine}</p>}
        <p>{T.safeLine}</p>
        {status}
        {errorText}
        <div className="modal-actions">
          {!required && (
            <button type="button" className="btn" disabled={busy} onClick={dismiss}>
              {T.later}
            </button>
          )}
          {progress?.step === 'download' && (
            <button type="button" className="btn" onClick={cancel}>
              {T.cancel}
            </button>
          )}
          <button type="button" className="btn primary" disabled={busy} onClick={() => void updateNow()}>
            {busy ? T.updating : error ? T.tryAgain : T.updateNow}
          </button>
        </div>
      </>
    );
  } else if (result.kind === 'current') {
    view = (
      <>
        <h2>{T.currentHeading}</h2>
        <p>{T.currentBody(result.version)}</p>
        {closeOnly}
      </>
    );
  } else if (result.kind === 'error') {
    view = (
      <>
        <h2>{T.updatesHeading}</h2>
        <p className="error-text">{result.message}</p>
        {closeOnly}
      </>
    );
  } else {
    view = (
      <>
        <h2>{T.updatesHeading}</h2>
        <p>{T.unsupported}</p>
        {closeOnly}
      </>
    );
  }

  return (
    <Dialog label={T.dialogLabel} onClose={dismiss}>
      {view}
    </Dialog>
  );
}

import { useEffect, useState } from 'react';
import { isDesktopApp } from '../../platform/appInfo';
import { Dialog } from '../../platform/dialog/Dialog';
import { errorMessage } from '../../platform/errors';
import { revealItem } from '../../platform/shellServices';
import { FOLDER_DIALOG_TEXTS as T, FOLDER_TEXTS } from './constants';
import {
  chooseNotebooksFolder,
  FOLDER_PROBLEM_EVENT,
  folderProblem,
  folderRecordsSettled,
  notebooksFolderPath,
  setNotebooksFolder,
  syncNotebooksFolder,
} from './folderMirror';
import { mirrorResultSentence } from './mirrorResultSentence';
import './NotebooksFolderDialog.css';

export type FolderMessageKind = 'note' | 'error';

export interface NotebooksFolderDialogProps {
  onClose: () => void;
  onMessage: (kind: FolderMessageKind, text: string) => void;
}

/** The reveal button's text: the file manager by the name its system gives it. */
export function showInLabel(userAgent: string): string {
  if (userAgent.includes('Mac')) return T.showIn + T.finder;
  if (userAgent.includes('Windows')) return T.showIn + T.explorer;
  return T.showIn + T.fileManager;
}

const showIn = showInLabel(typeof navigator !== 'undefined' ? navigator.userAgent : '');

/**
 * Chooses, changes or stops the notebooks folder, saves to it at once and
 * shows why it cannot be reached.
 */
export function NotebooksFolderDialog({ onClose, onMessage }: NotebooksFolderDialogProps) {
  const [folder, setFolder] = useState(notebooksFolderPath);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState(folderProblem);

  useEffect(() => {
    // Opened before the stored folder was read at start: show it once it is.
    let open = true;
    void folderRecordsSettled().then(() => open && setFolder(notebooksFolderPath()));
    return () => {
      open = false;
    };
  }, []);

  useEffect(() => {
    const follow = () => setProblem(folderProblem());
    window.addEventListener(FOLDER_PROBLEM_EVENT, follow);
    return () => window.removeEventListener(FOLDER_PROBLEM_EVENT, follow);
  }, []);

  async function choose() {
    try {
      const path = await chooseNotebooksFolder();
      if (!path) return;
      setBusy(true);
      await setNotebooksFolder(path);
      setFolder(path);
      onMessage('note', mirrorResultSentence(await syncNotebooksFolder()));
    } catch (error) {
      onMessage('error', errorMessage(error, T.chooseFailed));
    } finally {
      setBusy(false);
    }
  }

  async function saveNow() {
    setBusy(true);
    try {
      onMessage('note', mirrorResultSentence(await syncNotebooksFolder()));
    } catch (error) {
      onMessage('error', errorMessage(error, T.saveFailed));
    } finally {
      setBusy(false);
    }
  }

  function reveal() {
    revealItem(folder).catch(() => onMessage('error', T.revealFailed));
  }

  function stop() {
    void setNotebooksFolder('');
    setFolder('');
  }

  return (
    <Dialog label={T.heading} onClose={onClose}>
      <h2>{T.heading}</h2>
      {isDesktopApp ? (
        <>
          <p className="dim">{T.intro}</p>
          <p className="dim">{T.newComputer}</p>
          <div className="folder-path" title={folder}>
            {folder || T.noFolder}
          </div>
          {folder && problem && (
            <div role="alert">
              <p className="error-text">{problem + T.notAffected}</p>
              <button type="button" className="btn" disabled={busy} onClick={choose}>
                {T.chooseAgain}
              </button>
            </div>
          )}
        </>
      ) : (
        <p className="dim">{FOLDER_TEXTS.desktopOnly}</p>
      )}
      <div className="modal-actions">
        <button type="button" className="btn" onClick={onClose}>
          {T.close}
        </button>
        {isDesktopApp && folder && (
          <>
            <button type="button" className="btn" onClick={reveal}>
              {showIn}
            </button>
            <button type="button" className="btn" disabled={busy} onClick={stop}>
              {T.stop}
            </button>
            <button type="button" className="btn" disabled={busy} onClick={saveNow}>
              {T.saveNow}
            </button>
          </>
        )}
        {isDesktopApp && (
          <button type="button" className="btn primary" disabled={busy} onClick={choose}>
            {busy ? T.working : folder ? T.change : T.choose}
          </button>
        )}
      </div>
    </Dialog>
  );
}

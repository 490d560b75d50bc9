import { useEffect, useState } from 'react';
import { buildBackup } from '../../../data/backup';
import { safeFileName } from '../../../print/fileNames';
import { saveFile as saveFileOnDisk } from '../../../print/saveFile';
import { updateNotebook } from '../../../data/notebooks';
import type { Notebook, NotebookChanges } from '../../../data/types';
import { useApp } from '../../../platform/AppContext';
import { versionLine } from '../../../platform/appInfo';
import { errorMessage } from '../../../platform/errors';
import { toggleFullscreen } from '../../../platform/fullscreen';
import { PanelDialog } from '../../../platform/PanelDialog';
import { SupportMailLinks } from '../../../platform/SupportMailLinks';
import {
  BACKUP_BUTTON,
  BACKUP_DEFAULT_NAME,
  BACKUP_EXTENSION,
  BACKUP_FAILED,
  BACKUP_NOTE,
  BACKUP_SAVED,
  CLOSE_NOTEBOOK,
  FULLSCREEN_BUTTON,
  LINE_SPACING_LABEL,
  LINE_SPACINGS,
  LOCAL_NOTE,
  MARGIN_INSETS,
  MARGINS_LABEL,
  MENU_TITLE,
  REDUCE_MOTION_LABEL,
  RULED_LINES_LABEL,
} from './texts';

/** Saves one file where the user chooses; false when the user cancelled. */
export type SaveFile = (blob: Blob, name: string, extension: string) => Promise<boolean>;

/**
 * The proposed name of a notebook's backup file: a bare name, since a title
 * from a foreign file may hold "/" or ".." and would steer the save dialog.
 */
export function backupFileName(title: string): string {
  return safeFileName(`${title || BACKUP_DEFAULT_NAME}.${BACKUP_EXTENSION}`);
}

interface SettingSelectProps {
  label: string;
  options: readonly [number, string][];
  value: number;
  onChange: (value: number) => void;
}

function SettingSelect({ label, options, value, onChange }: SettingSelectProps) {
  return (
    <label>
      {label}
      <select value={String(value)} onChange={(e) => onChange(Number(e.target.value))}>
        {options.map(([v, text]) => (
          <option key={v} value={String(v)}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

interface NotebookMenuProps {
  notebook: Notebook;
  onClose: () => void;
  onCloseNotebook: () => void;
  /** Tests pass their own; the app saves through the host's dialog. */
  saveFile?: SaveFile;
}

/**
 * The open notebook's own menu: backup, full screen, animations, the paper
 * settings, closing, feedback and the version.
 */
export function NotebookMenu({ notebook, onClose, onCloseNotebook, saveFile = saveFileOnDisk }: NotebookMenuProps) {
  const { reduceMotion, setReduceMotion, saveInBackground } = useApp();
  const [status, setStatus] = useState('');
  // A choice shows at once; the stored value comes back with the next refresh.
  const [spacing, setSpacing] = useState(notebook.lineSpacing ?? 1);
  const [inset, setInset] = useState(notebook.marginInset ?? 0);
  const [ruled, setRuled] = useState(notebook.showRuledLines ?? true);
  useEffect(() => {
    setSpacing(notebook.lineSpacing ?? 1);
    setInset(notebook.marginInset ?? 0);
    setRuled(notebook.showRuledLines ?? true);
  }, [notebook]);
  const write = (changes: NotebookChanges) => void saveInBackground(updateNotebook(notebook.id, changes));

  const backUp = async () => {
    try {
      const saved = await saveFile(await buildBackup(notebook.id), backupFileName(notebook.title), BACKUP_EXTENSION);
      setStatus(saved ? BACKUP_SAVED : '');
    } catch (error) {
      setStatus(errorMessage(error, BACKUP_FAILED));
    }
  };

  return (
    <PanelDialog title={MENU_TITLE} onClose={onClose}>
      <div className="menu-list">
        <button type="button" className="btn" onClick={() => void backUp()}>
          {BACKUP_BUTTON}
        </button>
        {/* A window the system will not switch stays as it is, which the user sees. */}
        <button type="button" className="btn" onClick={() => void toggleFullscreen().catch(() => undefined)}>
          {FULLSCREEN_BUTTON}
        </button>
        <label className="check">
          <input type="checkbox" checked={reduceMotion} onChange={(e) => setReduceMotion(e.target.checked)} />
          {REDUCE_MOTION_LABEL}
        </label>
        <div className="menu-settings">
          <SettingSelect
            label={LINE_SPACING_LABEL}
            options={LINE_SPACINGS}
            value={spacing}
            onChange={(v) => {
              setSpacing(v);
              write({ lineSpacing: v });
            }}
          />
          <SettingSelect
            label={MARGINS_LABEL}
            options={MARGIN_INSETS}
            value={inset}
            onChange={(v) => {
              setInset(v);
              write({ marginInset: v });
            }}
          />
          <label className="check">
            <input
              type="checkbox"
              checked={ruled}
              onChange={(e) => {
                setRuled(e.target.checked);
                write({ showRuledLines: e.target.checked });
              }}
            />
            {RULED_LINES_LABEL}
          </label>
        </div>
        <button type="button" className="btn" onClick={onCloseNotebook}>
          {CLOSE_NOTEBOOK}
        </button>
        <div className="menu-feedback">
          <SupportMailLinks className="btn" />
        </div>
      </div>
      {status && <p className="dim">{status}</p>}
      <p className="dim menu-note">{BACKUP_NOTE}</p>
      <p className="dim">{LOCAL_NOTE}</p>
      <p className="menu-version dim">{versionLine}</p>
    </PanelDialog>
  );
}

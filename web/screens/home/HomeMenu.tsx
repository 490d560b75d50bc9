import { useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { useApp } from '../../platform/AppContext';
import { PRIVACY_POLICY_URL, TERMS_OF_USE_URL, versionLine } from '../../platform/appInfo';
import { openExternalUrl } from '../../platform/externalLinks';
import { toggleFullscreen } from '../../platform/fullscreen';
import { SupportMailLinks } from '../../platform/SupportMailLinks';
import { CHECK_UPDATES_EVENT } from '../../updates/constants';
import { MENU_TEXTS as T } from './constants';
import { menuTarget } from './menuKeys';

export interface HomeMenuProps {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  trashCount: number;
  /** The Drive storage-full flag as last read: a "!" on the button and the Drive item. */
  storageFull: boolean;
  /** "Save all notebooks to a folder…" is off while a job runs or the shelf is empty. */
  saveAllDisabled: boolean;
  onRestoreFiles: () => void;
  onSaveAll: () => void;
  onNotebooksFolder: () => void;
  onDriveBackup: () => void;
  onTrash: () => void;
  onHelp: () => void;
}

interface ItemProps {
  label: string;
  badge?: ReactNode;
  line?: string;
  disabled?: boolean;
  onClick: () => void;
}

function Item({ label, badge, line, disabled, onClick }: ItemProps) {
  return (
    <button type="button" role="menuitem" className="home-menu-item" disabled={disabled} onClick={onClick}>
      <span className="home-menu-label">
        {label}
        {badge}
      </span>
      {line && <span className="home-menu-line">{line}</span>}
    </button>
  );
}

/** What the arrow keys move among: the enabled items, the check box among them. */
const MENU_ITEMS = '[role="menuitem"]:not(:disabled), [role="menuitemcheckbox"]:not(:disabled)';

function StorageFullBadge() {
  return (
    <span className="menu-badge" title={T.storageFullTitle}>
      {T.storageFullBadge}
    </span>
  );
}

function Group({ title, children }: { title: string; children: ReactNode }) {
  return (
    <>
      <div className="home-menu-group">{title}</div>
      {children}
    </>
  );
}

/**
 * The "☰ Menu" button in the top corner and the menu it opens. Every item
 * closes the menu before its action.
 */
export function HomeMenu(props: HomeMenuProps) {
  const { reduceMotion, setReduceMotion } = useApp();
  const { open, onClose } = props;
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>(MENU_ITEMS) ?? [])];

  useEffect(() => {
    if (!open) return;
    // The menu takes the keys at once, from its first item.
    items()[0]?.focus();
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      onClose();
      button.current?.focus();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      // The focused item went with the menu: the focus goes back to the button.
      if (document.activeElement === document.body || !document.activeElement) button.current?.focus();
    };
  }, [open, onClose]);

  const onMenuKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Tab') {
      // Tab leaves the menu for what follows its button.
      onClose();
      button.current?.focus();
      return;
    }
    const list = items();
    const from = list.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'Enter' && list[from] instanceof HTMLInputElement) {
      event.preventDefault();
      list[from].click();
      return;
    }
    const to = menuTarget(event.key, from, list.length);
    if (to === null) return;
    event.preventDefault();
    list[to].focus();
  };

  // The button takes the focus before the action, so a dialog that the
  // action opens gives it back to the button when it closes.
  const closing = (action: () => void) => () => {
    button.current?.focus();
    onClose();
    action();
  };

  return (
    <div className="home-topbar">
      <button
        ref={button}
        type="button"
        className="btn primary menu-btn"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={props.onToggle}
      >
        {T.button}
        {props.trashCount > 0 && <span className="menu-badge">{props.trashCount}</span>}
        {props.storageFull && <StorageFullBadge />}
      </button>
      {open && (
        <>
          <div className="menu-veil" onClick={onClose} />
          <div ref={menu} className="home-menu" role="menu" aria-label={T.label} onKeyDown={onMenuKey}>
            <Group title={T.backupGroup}>
              <Item label={T.restore} line={T.restoreLine} onClick={closing(props.onRestoreFiles)} />
              <Item label={T.saveAll} line={T.saveAllLine} disabled={props.saveAllDisabled} onClick={closing(props.onSaveAll)} />
              <Item label={T.folder} line={T.folderLine} onClick={closing(props.onNotebooksFolder)} />
              <Item
                label={T.driveBackup}
                badge={props.storageFull && <StorageFullBadge />}
                line={T.driveBackupLine}
                onClick={closing(props.onDriveBackup)}
              />
            </Group>
            <Group title={T.preferencesGroup}>
              <label className="check home-menu-check">
                <input
                  type="checkbox"
                  role="menuitemcheckbox"
                  checked={reduceMotion}
                  onChange={(event) => setReduceMotion(event.target.checked)}
                />
                {T.reduceMotion}
              </label>
              <Item
                label={T.fullScreen}
                line={T.fullScreenLine}
                // A window the system will not switch stays as it is, which the user sees.
                onClick={closing(() => void toggleFullscreen().catch(() => undefined))}
              />
            </Group>
            <Group title={T.notebooksGroup}>
              <Item label={T.trash(props.trashCount)} onClick={closing(props.onTrash)} />
            </Group>
            <Group title={T.helpGroup}>
              <Item label={T.help} onClick={closing(props.onHelp)} />
              <Item label={T.checkUpdates} onClick={closing(() => window.dispatchEvent(new Event(CHECK_UPDATES_EVENT)))} />
              <Item label={T.privacy} onClick={closing(() => void openExternalUrl(PRIVACY_POLICY_URL))} />
              <Item label={T.terms} onClick={closing(() => void openExternalUrl(TERMS_OF_USE_URL))} />
              <div className="home-menu-mail">
                <SupportMailLinks className="home-menu-item" role="menuitem" onDone={onClose} />
              </div>
              <div className="menu-version" title={T.versionTitle}>
                {versionLine}
              </div>
            </Group>
          </div>
        </>
      )}
    </div>
  );
}

import type { ReactNode } from 'react';
import type { Notebook } from '../../data/types';
import type { SaveState } from '../../platform/AppContext';
import {
  BACK_PREFIX,
  closeTitle,
  CORNER_NEXT,
  CORNER_PREVIOUS,
  MENU_BUTTON,
  MENU_LABEL,
  NAV_BOOKMARKS,
  NAV_CONTENTS,
  NAV_GOTO,
  NAV_LABEL,
  NAV_NEXT,
  NAV_NEXT_TITLE,
  NAV_PREVIOUS,
  NAV_PREVIOUS_TITLE,
  NAV_PRINT,
  NAV_SEARCH,
  NAV_SEARCH_TITLE,
  pageInfoText,
  SAVED_TEXT,
  SAVING_TEXT,
  spreadInfoTitle,
} from './constants';
import { Announcement } from '../../platform/Announcement';
import { usePageTurnAnnouncement, useSavedAnnouncement } from './useAnnouncements';
import { useFocusPassesOn } from './useFocusPassesOn';
import type { NotebookDialog } from './useNotebookInput';

interface TopBarProps {
  notebook: Notebook;
  saveState: SaveState;
  onClose: () => void;
  onMenu: () => void;
  toolbar?: ReactNode;
}

/** Back to the cover, the formatting toolbar, the saving state and the menu. */
export function TopBar({ notebook, saveState, onClose, onMenu, toolbar }: TopBarProps) {
  const savedNews = useSavedAnnouncement(saveState);
  return (
    <header className="top-bar">
      <button type="button" className="link-btn" title={closeTitle(notebook.title)} onClick={onClose}>
        {BACK_PREFIX}
        {notebook.title}
      </button>
      <div className="toolbar-wrap">{toolbar}</div>
      <span className={`save-state ${saveState}`}>{saveState === 'saving' ? SAVING_TEXT : SAVED_TEXT}</span>
      <Announcement text={savedNews} />
      <button type="button" className="icon-btn" title={MENU_LABEL} aria-label={MENU_LABEL} onClick={onMenu}>
        {MENU_BUTTON}
      </button>
    </header>
  );
}

/** The folded page corners at the bottom of the book. */
export function Corners({ spread, onTurn }: { spread: number; onTurn: (delta: 1 | -1) => void }) {
  const focus = useFocusPassesOn(spread === 0);
  return (
    <>
      <button
        ref={focus.from}
        type="button"
        className="corner corner-left"
        aria-label={CORNER_PREVIOUS}
        title={CORNER_PREVIOUS}
        disabled={spread === 0}
        onClick={() => onTurn(-1)}
      />
      <button ref={focus.to} type="button" className="corner corner-right" aria-label={CORNER_NEXT} title={CORNER_NEXT} onClick={() => onTurn(1)} />
    </>
  );
}

interface BottomBarProps {
  spread: number;
  spreads: number;
  total: number;
  left?: number;
  right?: number;
  onTurn: (delta: 1 | -1) => void;
  onOpen: (dialog: NotebookDialog) => void;
}

export function BottomBar({ spread, spreads, total, left, right, onTurn, onOpen }: BottomBarProps) {
  const open = (dialog: NotebookDialog) => () => onOpen(dialog);
  const turnNews = usePageTurnAnnouncement(spread, left, right, total);
  const focus = useFocusPassesOn(spread === 0);
  return (
    <nav className="bottom-bar" aria-label={NAV_LABEL}>
      <button ref={focus.from} type="button" className="nav-btn" title={NAV_PREVIOUS_TITLE} disabled={spread === 0} onClick={() => onTurn(-1)}>
        {NAV_PREVIOUS}
      </button>
      <button type="button" className="nav-btn" onClick={open('contents')}>
        {NAV_CONTENTS}
      </button>
      <button type="button" className="nav-btn" title={NAV_SEARCH_TITLE} onClick={open('search')}>
        {NAV_SEARCH}
      </button>
      <button type="button" className="nav-btn" onClick={open('bookmarks')}>
        {NAV_BOOKMARKS}
      </button>
      <button type="button" className="nav-btn" onClick={open('goto')}>
        {NAV_GOTO}
      </button>
      <button type="button" className="nav-btn" onClick={open('print')}>
        {NAV_PRINT}
      </button>
      <span className="page-info" title={spreadInfoTitle(spread, spreads)}>
        {pageInfoText(left, right, total)}
      </span>
      <button ref={focus.to} type="button" className="nav-btn" title={NAV_NEXT_TITLE} onClick={() => onTurn(1)}>
        {NAV_NEXT}
      </button>
      <Announcement text={turnNews} />
    </nav>
  );
}

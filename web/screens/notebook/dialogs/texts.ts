// Fixed texts of the navigation dialogs and the notebook menu.

export const CONTENTS_TITLE = 'Table of Contents';
export const CONTENTS_EMPTY = 'Entries with a title appear here automatically.';
export const BOOKMARKS_TITLE = 'Bookmarks';
export const BOOKMARKS_EMPTY = "No bookmarks yet. Click the ribbon on a page's top edge.";
export const UNTITLED = 'Untitled';
export const bookmarkLine = (pageNumber: number, title: string) => `Page ${pageNumber} — ${title || UNTITLED}`;
export const GOTO_TITLE = 'Go to page';
export const GOTO_LABEL = 'Page number';
export const GOTO_BUTTON = 'Go';
export const gotoPlaceholder = (total: number) => `1–${total}`;
export const SEARCH_TITLE = 'Search';
export const SEARCH_PLACEHOLDER = 'Search titles, text and tags';
export const SEARCH_LABEL = 'Search notebook';
export const resultCount = (n: number) => `${n}${n === 1 ? ' result' : ' results'}`;
export const hitPageLine = (date: string, pageNumber: number) => `${date} · Page ${pageNumber}`;

export const MENU_TITLE = 'Notebook';
export const BACKUP_BUTTON = 'Save a backup file of this notebook';
export const BACKUP_SAVED = 'Backup saved.';
export const BACKUP_FAILED = 'Backup failed';
export const FULLSCREEN_BUTTON = 'Full screen (F11)';
export const REDUCE_MOTION_LABEL = ' Reduce animations';
export const LINE_SPACING_LABEL = 'Line spacing';
export const MARGINS_LABEL = 'Margins';
export const RULED_LINES_LABEL = ' Show ruled lines';
export const CLOSE_NOTEBOOK = 'Close notebook';
export const BACKUP_NOTE =
  'Backup files (.diary) contain your notebook in readable form and are not encrypted. Keep them somewhere private.';
export const LOCAL_NOTE = 'Everything is stored on this computer. Nothing leaves it unless you connect Google Drive.';
export const LINE_SPACINGS: readonly [number, string][] = [
  [0.85, 'Compact'],
  [1, 'Normal'],
  [1.25, 'Relaxed'],
];
export const MARGIN_INSETS: readonly [number, string][] = [
  [-16, 'Narrow'],
  [0, 'Normal'],
  [24, 'Wide'],
];
/** A backup's proposed name when the title is empty. */
export const BACKUP_DEFAULT_NAME = 'Notebook';
export const BACKUP_EXTENSION = 'diary';

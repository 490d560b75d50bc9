// Fixed texts, keys and numbers of the home screen and its commands.

import { BACKUP_TOO_LARGE, UNSUPPORTED_BACKUP_VERSION } from '../../data/constants';

/**
 * The faces the shelf's first frame is set in beyond the interface's
 * regular one: loaded from launch, not once the shelf is first laid out.
 */
export const SHELF_FACES = ['600 1em Inter', '700 1em Caveat'];
/**
 * The longest the app's first render waits at launch for the shelf's
 * notebooks and faces; the window shows the desk meanwhile.
 */
export const SHELF_EARLY_WAIT_MS = 1000;

/** Local-storage key of the shelf order. */
export const HOME_SORT_KEY = 'fv:homeSort';

/** Titles longer than these (UTF-16 units) are set smaller on the shelf. */
export const TITLE_LONG_AFTER = 18;
export const TITLE_LONGER_AFTER = 40;
/** A shelf title shows at most this many lines, shrunk down to this size to fit. */
export const TITLE_MAX_LINES = 4;
export const TITLE_MIN_FONT_PX = 11;
/**
 * A shelf item's room (cover, actions and the gap after them), the gap and
 * the shelf's widest: the count of covers a window can show at once.
 */
export const SHELF_ITEM_WIDTH_PX = 206;
export const SHELF_ITEM_HEIGHT_PX = 306;
export const SHELF_GAP_PX = 36;
export const SHELF_MAX_WIDTH_PX = 1000;

export const NAME_MAX_LENGTH = 100;
export const DEFAULT_THEME = 'classic';
export const BACKUP_EXTENSION = '.diary';
export const UNTITLED_BACKUP_NAME = 'Notebook';
export const BACKUP_FILE_ACCEPT = '.diary,application/json';

export const SORT_OPTIONS = [
  { value: 'recent', label: 'Most recent' },
  { value: 'name', label: 'Name' },
  { value: 'created', label: 'Date created' },
] as const;

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

export const HOME_TEXTS = {
  title: 'My Notebooks',
  searchLabel: 'Search notebooks by title or owner',
  searchPlaceholder: 'Search by title or owner\u2026',
  sortBy: 'Sort by',
  sortLabel: 'Sort notebooks',
  select: 'Select',
  done: 'Done',
  createNew: 'Create new notebook',
  open: (title: string) => `Open ${title}`,
  pick: (title: string) => `Select ${title}`,
  rename: 'Rename',
  shortcut: 'Shortcut',
  shortcutTitle: 'Put a shortcut to this notebook on your Desktop',
  delete: 'Delete',
  noMatch: (query: string) => `No notebooks match \u201c${query}\u201d.`,
  opened: 'Opened ',
  neverOpened: 'Never opened',
} as const;

export const DIALOG_TEXTS = {
  cancel: 'Cancel',
  newHeading: 'New notebook',
  name: 'Name',
  create: 'Create',
  renameHeading: 'Rename notebook',
  renameInput: 'Notebook name',
  rename: 'Rename',
  deleteLabel: 'Delete notebook',
  deleteHeading: (title: string) => `Move \u201c${title}\u201d to Trash?`,
  deleteText:
    'It leaves your shelf but is not erased. You can restore it from Trash at any time, until you delete it forever.',
  moveToTrash: 'Move to Trash',
  deletePickedLabel: 'Delete notebooks',
  deletePickedHeading: (n: number) => `Move ${n} ${plural(n, 'notebook', 'notebooks')} to Trash?`,
  deletePickedText: 'They leave your shelf but are not erased. You can restore them from Trash.',
  mergeLabel: 'Merge notebooks',
  mergeHeading: (n: number) => `Merge ${n} notebooks`,
  mergeOrder: (titles: string[]) => `Pages are joined in the order you selected them: ${titles.join(' \u2192 ')}.`,
  mergeName: 'Name of the merged notebook',
  mergeTrash: ' Move the originals to Trash after merging',
  mergeTrashOn: 'The originals go to Trash, where you can restore them.',
  mergeTrashOff: 'The originals stay on your shelf.',
  merge: 'Merge',
} as const;

export const SELECT_TEXTS = {
  bar: 'Selected notebooks',
  count: (n: number) => `${n} selected`,
  selectAll: 'Select all',
  deselectAll: 'Deselect all',
  merge: 'Merge\u2026',
  print: 'Print\u2026',
  backUp: 'Back up',
  delete: 'Delete',
} as const;

export const TRASH_TEXTS = {
  title: 'Trash',
  empty: 'Trash is empty. Deleted notebooks wait here until you restore them or delete them forever.',
  intro: 'Deleted notebooks are kept here with all their pages and images. Restore one to put it back on your shelf.',
  counting: '\u2026',
  pagesDeleted: ' pages \u00b7 deleted ',
  ownerSeparator: ' \u00b7 ',
  restore: 'Restore',
  deleteForever: 'Delete forever',
  confirmDelete: 'Delete forever?',
  cancel: 'Cancel',
  emptyTrash: 'Empty Trash\u2026',
  confirmEmpty: 'Permanently delete everything in Trash?',
  emptyConfirmed: 'Empty Trash',
} as const;

export const MENU_TEXTS = {
  button: '\u2630 Menu',
  label: 'Menu',
  backupGroup: 'Backup & restore',
  restore: 'Restore from a backup folder\u2026',
  restoreLine: 'Add notebooks from a folder you saved earlier',
  saveAll: 'Save all notebooks to a folder\u2026',
  saveAllLine: 'One-time copy of all notebooks. It won\u2019t update later.',
  folder: 'Notebooks folder\u2026',
  folderLine: 'Keeps a copy of every notebook in a folder you choose, updated automatically.',
  driveBackup: 'Google Drive backup\u2026',
  driveBackupLine: 'Keep your notebooks safe online, and restore them on another computer',
  storageFullBadge: '!',
  storageFullTitle: 'Google Drive storage is full',
  preferencesGroup: 'Preferences',
  reduceMotion: ' Reduce animations',
  fullScreen: 'Full screen',
  fullScreenLine: 'Hides the title bar and taskbar. Press F11 to leave',
  notebooksGroup: 'Notebooks',
  trash: (count: number) => (count > 0 ? `Trash (${count})` : 'Trash'),
  helpGroup: 'Help',
  help: 'Help & tutorial',
  checkUpdates: 'Check for updates…',
  privacy: 'Privacy policy',
  terms: 'Terms of use',
  versionTitle: 'The version of this app',
} as const;

/** Banner texts of the commands. */
export const COMMAND_TEXTS = {
  shortcutAdded: (title: string) => `Shortcut for \u201c${title}\u201d added to your Desktop.`,
  shortcutFailed: 'Could not create the shortcut',
  mergedTrashed: (title: string) => `Merged into \u201c${title}\u201d. The originals are in Trash.`,
  mergedKept: (title: string) => `Merged into \u201c${title}\u201d. The originals were kept.`,
  mergeFailed: 'Could not merge',
  backedUp: (n: number) => `Backed up ${n} ${plural(n, 'notebook', 'notebooks')}.`,
  backupFailed: 'Backup failed',
  // Failures the commands used to leave unseen.
  createFailed: 'Could not create the notebook',
  renameFailed: 'Could not rename the notebook',
  trashFailed: 'Could not move the notebook to Trash',
  restoreFailed: 'Could not restore the notebook',
  deleteFailed: 'Could not delete the notebook',
} as const;

/** The parts of the message after restoring backup files. */
export const RESTORE_TEXTS = {
  skippedSuffix: (names: string[]) =>
    ` Skipped ${names.length} that ${plural(names.length, 'was', 'were')} already here: ${names.join(', ')}.`,
  noneAreBackups: (names: string[]) =>
    `None of these are Quillhaven backup files: ${names.join(', ')}. Please select .diary files.`,
  restoredSoFar: (titles: string[]) => `Restored ${titles.length}${titles.length > 0 ? `: ${titles.join(', ')}` : ''}.`,
  notBackups: (failed: string[]) =>
    ` Skipped ${failed.join(', ')} because ${failed.length > 1 ? 'they are' : 'it is'} not ${
      failed.length > 1 ? 'Quillhaven backup files' : 'a Quillhaven backup file'
    }. Please select .diary files.`,
  /** Why files that are backups were refused, after the restored ones. */
  refused: {
    version: (names: string[]) =>
      ` Skipped ${names.join(', ')} because ${plural(names.length, 'it was', 'they were')} made by an unsupported version.`,
    tooLarge: (names: string[]) =>
      ` Skipped ${names.join(', ')} because ${plural(names.length, 'it is', 'they are')} too large to restore.`,
    storage: (names: string[]) =>
      ` Could not save ${names.join(', ')} on this computer. Check that the disk has free space, then try again.`,
  },
  /** The one chosen file was refused. */
  refusedOne: {
    version: UNSUPPORTED_BACKUP_VERSION,
    tooLarge: BACKUP_TOO_LARGE,
    storage: 'This backup could not be saved on this computer. Check that the disk has free space, then try again.',
  },
  restored: (titles: string[]) =>
    `Restored ${titles.length} ${plural(titles.length, 'notebook', 'notebooks')}: ${titles.join(', ')}.`,
  nothingAdded: 'Nothing was added.',
} as const;

// Fixed texts, keys and numbers of the notebooks-folder mirror and its dialog.

/** Bookkeeping records of the mirror (`notebooksFolderState`), kept in the
 *  notebook database beside the notebooks they describe. */
export const FOLDER_RECORDS = {
  path: 'folder:path',
  bookmark: 'folder:bookmark',
  /** The `seen` half of the manifest. */
  seen: 'folder:seen',
  /** Followed by a notebook id: that notebook's `files` entry. */
  filePrefix: 'folder:file:',
  /** Present once the records live here: local storage is never read again. */
  format: 'folder:format',
} as const;
export const FOLDER_RECORDS_FORMAT = 1;

/** Where versions before the bookkeeping table kept the mirror's state; read
 *  once, on the first start that finds no records, and then removed. */
export const LEGACY_FOLDER_KEYS = {
  path: 'fv:folder:path',
  manifest: 'fv:folder:manifest',
  bookmark: 'fv:folder:bookmark',
} as const;

/** The largest file `read_diary` reads back: a larger backup could never be
 *  taken in again, so it is not written. */
export const MAX_FOLDER_FILE_BYTES = 209_715_200;
/** Why such a notebook is not saved to the folder. */
export const TOO_LARGE_TO_READ_BACK = 'larger than 200 MB, too large to read back from the folder';

/** The window event fired whenever the problem text changes. */
export const FOLDER_PROBLEM_EVENT = 'fv:folder-problem';

/** Quiet time after the last store write before a pass runs. */
export const FOLDER_PASS_DELAY_MS = 6000;
/** The root's pass after start. */
export const FOLDER_START_PASS_DELAY_MS = 4000;

export const DIARY_EXTENSION = '.diary';
export const FALLBACK_FILE_BASE = 'Notebook';
export const FILE_BASE_MAX_CODE_POINTS = 120;
export const FILE_BASE_MAX_BYTES = 160;
export const SAFETY_COPY_MAX_CODE_POINTS = 60;
export const SAFETY_COPY_ID_CHARS = 6;
export const SAFETY_COPY_FALLBACK = 'Untitled';

export const FOLDER_TEXTS = {
  desktopOnly: 'Choosing a notebooks folder is available in the desktop app.',
  dialogTitle: 'Choose a folder for your notebooks',
  unreachable:
    'Quillhaven could not reach your Notebooks folder. It may have been moved, renamed or deleted, or the drive may not be connected.',
  bookmarkExpired:
    'Quillhaven can no longer open your Notebooks folder. It may have been moved, renamed or deleted, or the saved access to it has expired.',
} as const;

export const FOLDER_DIALOG_TEXTS = {
  heading: 'Notebooks folder',
  intro:
    'Pick any folder (on this computer, an external drive, or a cloud folder such as iCloud Drive or Dropbox). Quillhaven keeps a copy of every notebook there, one file per notebook named after the notebook, and updates it automatically a few seconds after you make changes. Your notebooks still open and work as usual. A notebook you delete in the app stays in the folder.',
  newComputer:
    'On a new computer, choose the same folder and your notebooks are added. Notebooks already there are never overwritten, and a name that already exists becomes “Name (1)”. The app only creates, replaces or removes its own .diary files in this one folder.',
  noFolder: 'No folder chosen yet.',
  notAffected: ' Your notebooks in Quillhaven are not affected.',
  chooseAgain: 'Choose the folder again…',
  close: 'Close',
  showIn: 'Show in ',
  finder: 'Finder',
  explorer: 'Explorer',
  fileManager: 'file manager',
  stop: 'Stop using this folder',
  saveNow: 'Save now',
  working: 'Working…',
  change: 'Change folder…',
  choose: 'Choose folder…',
  chooseFailed: 'Could not use that folder',
  saveFailed: 'Could not save to the folder',
  revealFailed: 'Could not open the folder. It may have been moved or deleted.',
} as const;

// Fixed names, numbers and texts of the notebook store. The database name and
// the two schema strings are a stored format: changing them hides every
// notebook already on the user's computer.

import type { CoverTheme, NamedColor, ShapeKind } from './types';

export const DB_NAME = 'folio-verse';
export const DB_SCHEMA = {
  notebooks: 'id, updatedAt',
  pages: 'id, notebookId, pageNumber, bookmarked, [notebookId+pageNumber]',
} as const;
/** Version 2 adds the bookkeeping of the notebooks folder and of Drive sync,
 *  kept beside the notebooks so that a record and the change it describes can
 *  commit in one transaction. */
export const DB_SCHEMA_V2 = {
  ...DB_SCHEMA,
  bookkeeping: 'key',
} as const;

/** Page times are summed modulo this in a notebook's change mark. */
export const CHANGE_MARK_MODULUS = 2 ** 32;

/** Longest title before a numbering suffix, in UTF-16 code units. */
export const TITLE_MAX = 100;
export const DEFAULT_TITLE_PREFIX = 'Notebook #';

export const NOTE_TEXT_MAX = 3000;
export const NOTE_SIZE_MIN = 90;
export const NOTE_SIZE_MAX = 300;
export const NOTE_DEFAULT_SIZE = 150;
export const SHAPE_COLOR_DEFAULT = '#2a2a2a';

/** Values the notebook menu offers; absent means 1, 0 and true. */
export const LINE_SPACINGS: readonly number[] = [0.85, 1, 1.25];
export const MARGIN_INSETS: readonly number[] = [-16, 0, 24];

export const SHAPE_KINDS: readonly ShapeKind[] = [
  'rectangle',
  'rounded',
  'ellipse',
  'triangle',
  'rtriangle',
  'diamond',
  'pentagon',
  'hexagon',
  'star',
  'heart',
  'arrow',
  'plus',
  'chevron',
  'line',
  'note',
];

/** The first row is the default wherever a theme is missing or unknown. */
export const COVER_THEMES: readonly CoverTheme[] = [
  { id: 'classic', label: 'Classic', emoji: '\u{1F4D5}' },
  { id: 'minimal', label: 'Minimal', emoji: '\u{1F4D8}' },
  { id: 'vintage', label: 'Vintage', emoji: '\u{1F4D9}' },
  { id: 'forest', label: 'Forest', emoji: '\u{1F4D7}' },
  { id: 'ocean', label: 'Ocean', emoji: '\u{1FA75}' },
  { id: 'berry', label: 'Berry', emoji: '\u{1F49C}' },
  { id: 'slate', label: 'Slate', emoji: '\u{1FA76}' },
  { id: 'sunset', label: 'Sunset', emoji: '\u{1F9E1}' },
  { id: 'mustard', label: 'Mustard', emoji: '\u{1F33B}' },
];

/** Sticky-note paper colours; the first is the default fill. */
export const NOTE_COLORS: readonly NamedColor[] = [
  { name: 'Yellow', value: '#fff3a3' },
  { name: 'Pink', value: '#ffc9dd' },
  { name: 'Blue', value: '#cde9ff' },
  { name: 'Green', value: '#cdf2c4' },
  { name: 'Orange', value: '#ffd9a8' },
];

/** Highlighter colours; the first is the highlight mark's default. */
export const HIGHLIGHT_COLORS: readonly NamedColor[] = [
  { name: 'Yellow', value: '#fff176' },
  { name: 'Green', value: '#a8f0a0' },
  { name: 'Pink', value: '#ffb3d1' },
  { name: 'Blue', value: '#a5d8ff' },
  { name: 'Orange', value: '#ffcc80' },
];

/**
 * Local-storage keys: the delete-from-Drive preference, and where the
 * removal queue was kept before it moved to the bookkeeping table.
 */
export const STORAGE_KEYS = {
  deleteRemote: 'fv:drive:deleteRemote',
  pendingRemove: 'fv:drive:pendingRemove',
} as const;

/**
 * Bookkeeping keys of Drive sync: the last run, the records of each Drive
 * folder (the folder id follows the prefix; none for records taken over
 * before any run named their folder) and the removal queue.
 * Local-storage keys (JSON values) where earlier versions kept the Drive
 * sync's records, read once to take them over into the bookkeeping table.
 */
export const LEGACY_DRIVE_KEYS = {
  state: 'fv:drive:state',
  files: 'fv:drive:files',
  seen: 'fv:drive:seen',
  alias: 'fv:drive:alias',
  skipped: 'fv:drive:skipped',
  needsDecision: 'fv:drive:needsDecision',
  sent: 'fv:drive:sent',
  localStamps: 'fv:drive:localStamps',
  titles: 'fv:drive:titles',
} as const;

export const DRIVE_BOOKKEEPING = {
  prefix: 'drive:',
  state: 'drive:state',
  records: 'drive:records:',
  pendingRemove: 'drive:pendingRemove',
} as const;

export const BACKUP_FORMAT = 'folio-verse-backup';
export const BACKUP_VERSION = 1;
export const BACKUP_MEDIA_TYPE = 'application/json';
export const MAX_BACKUP_PAGES = 20000;
export const RESTORED_TITLE = 'Restored notebook';

/** Bounds applied to every field read from a backup, in UTF-16 code units. */
export const RESTORE_LIMITS = {
  notebookTitle: 200,
  owner: 200,
  date: 10,
  pageTitle: 500,
  contentHTML: 40000000,
  tag: 100,
  shapeColor: 20,
  imageSize: 100,
  shapeSize: 60,
} as const;

export const NOT_A_BACKUP = 'This is not a Quillhaven backup file. Please select a .diary file.';
export const UNSUPPORTED_BACKUP_VERSION = 'This backup was made by an unsupported version.';
export const BACKUP_TOO_LARGE = 'This backup is too large to restore.';
export const NOTEBOOK_NOT_FOUND = 'Notebook not found';
export const MERGE_TOO_FEW = 'Choose at least two notebooks to merge.';

export const CLASH_TEXTS = {
  label: 'A notebook with this name already exists',
  heading: (title: string) => `A notebook called \u201c${title}\u201d already exists`,
  identical: 'The one already here has exactly the same pages, so this is probably a duplicate.',
  different: 'The pages are different, so this may be another notebook that happens to have the same name.',
  add: (numbered: string) => `Add it as \u201c${numbered}\u201d`,
  skip: 'Skip it',
  rest: (remaining: number) =>
    `Do the same for the rest (up to ${remaining} more ${remaining === 1 ? 'notebook' : 'notebooks'})`,
} as const;

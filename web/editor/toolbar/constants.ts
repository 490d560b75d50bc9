// Texts and numbers of the formatting toolbar.

export const TOOLBAR_LABEL = 'Formatting';
export const TABLE_GROUP_LABEL = 'Table';

/** Each control's tooltip and, where it differs, its accessible name. */
export const T = {
  bold: { title: 'Bold (Ctrl/Cmd+B)', label: 'Bold', text: 'B' },
  italic: { title: 'Italic (Ctrl/Cmd+I)', label: 'Italic', text: 'I' },
  underline: { title: 'Underline (Ctrl/Cmd+U)', label: 'Underline', text: 'U' },
  textStyle: { title: 'Text style' },
  font: { title: 'Font' },
  fontSize: { title: 'Font size' },
  textColor: { title: 'Text color', text: 'A' },
  highlighter: {
    label: 'Highlighter',
    titleOn: 'Highlighter is on: drag across words to highlight them',
    titleOff: 'Highlighter: pick a colour, then drag across words',
  },
  undo: { title: 'Undo (Ctrl/Cmd+Z)', label: 'Undo', text: '\u21B6' },
  redo: { title: 'Redo (Ctrl+Y or Cmd+Shift+Z)', label: 'Redo', text: '\u21B7' },
  pageDetails: { title: 'Page details: add or remove the date, title and tags', label: 'Page details' },
  link: { title: 'Insert link', text: '\u{1F517}' },
  table: { title: 'Insert table', text: '\u229E' },
  shape: { title: 'Insert shape', text: '\u25C7' },
  emoji: { title: 'Insert emoji', text: '\u{1F60A}' },
  picture: { title: 'Insert image (in line with the text)', label: 'Insert image' },
  note: { title: 'Add a sticky note', label: 'Add sticky note' },
  pen: { title: 'Pen (experimental)', label: 'Pen', text: '\u2712\uFE0F' },
  eraser: { title: 'Eraser' },
  strokeSize: { title: 'Stroke size' },
  undoStroke: { title: 'Undo stroke', text: '\u21B6' },
  clearInk: { title: 'Clear drawing on this page', label: 'Clear drawing' },
} as const;

export const TEXT_STYLES = [
  { value: 'p', text: 'Text' },
  { value: '1', text: 'Heading' },
  { value: '2', text: 'Subheading' },
  { value: '3', text: 'Small heading' },
] as const;

export const ALIGNMENTS = [
  { value: 'left', text: '\u21E4' },
  { value: 'center', text: '\u2194' },
  { value: 'right', text: '\u21E5' },
] as const;
export const alignTitle = (side: string) => `Align ${side}`;

export const BULLET_LIST = { title: 'Bullet list', text: '\u2022\u2261' };
export const NUMBERED_LIST = { title: 'Numbered list', text: '1.' };
/** Starts with the button's visible "1." so that a spoken command naming what is seen finds it. */
export const NUMBERED_LIST_LABEL = `${NUMBERED_LIST.text} ${NUMBERED_LIST.title}`;

export const TABLE_EDITS = {
  addRow: { title: 'Add a row below', text: '+ Row' },
  addColumn: { title: 'Add a column to the right', text: '+ Col' },
  deleteRow: { title: 'Delete this row', text: '\u2212 Row' },
  deleteColumn: { title: 'Delete this column', text: '\u2212 Col' },
  deleteTable: { title: 'Delete the whole table', text: ' Table' },
} as const;

export const inkSwatchLabel = (color: string) => `Ink ${color}`;
export const textColorSwatchLabel = (color: string) => `Text color ${color}`;
export const highlightSwatchLabel = (name: string) => `${name} highlighter`;
export const insertShapeLabel = (label: string) => `Insert ${label}`;

// The colour popover.
export const PIPETTE_TITLE = 'Colour map and RGB numbers';
export const PIPETTE_LABEL = 'Custom color';
export const CLEAR_COLOR = 'Clear color';
export const PICK_FROM_SCREEN = 'Pick from screen';
export const USE_COLOR = 'Use color';
export const CHANNEL_NAMES = ['R', 'G', 'B'] as const;

// The highlighter popover.
export const HIGHLIGHT_HINT = 'Pick a colour, then drag across words.';
export const REMOVE_HIGHLIGHT = 'Remove highlight';
export const STOP_HIGHLIGHTING = 'Stop highlighting';
/** Set on the body while the highlighter is armed. */
export const HIGHLIGHT_ARMED_CLASS = 'hl-armed';

// The link popover.
export const LINK_TEXT_CAPTION = 'Text to show';
export const LINK_TEXT_PLACEHOLDER = 'What the link should say';
export const LINK_TEXT_LABEL = 'Link text';
export const LINK_URL_CAPTION = 'Link URL';
export const LINK_URL_PLACEHOLDER = 'https://example.com';
export const LINK_URL_LABEL = 'Link URL';
export const REMOVE_LINK = 'Remove link';
export const CANCEL = 'Cancel';
export const ADD_LINK = 'Add link';
/** Put before a link address typed without a scheme. */
export const DEFAULT_LINK_SCHEME = 'https://';

// The table popover.
export const TABLE_ROWS = 'Rows ';
export const TABLE_COLUMNS = 'Columns ';
export const INSERT_TABLE = 'Insert';
export const TABLE_MAX_ROWS = 20;
export const TABLE_MAX_COLUMNS = 10;
export const TABLE_DEFAULT_SIZE = 3;

// The page-details popover.
export const PAGE_INFO_HEADING = 'On this page:';
export const PAGE_INFO_DATE = ' Date';
export const PAGE_INFO_TITLE = ' Title';
export const PAGE_INFO_TAGS = ' Tags';

// Pictures.
export const PICTURE_ERROR = 'That image could not be added.';
export const PICTURE_TYPES = 'image/jpeg,image/png,image/webp';
/** The picture types a backup, folder or Drive copy brings back as they are. */
export const KEPT_PICTURE_TYPES: readonly string[] = ['image/jpeg', 'image/png', 'image/webp'];

// Where new objects land on a page, in page pixels.
export const PICTURE_ORIGIN = { x: 60, y: 140, step: 20 };
export const SHAPE_ORIGIN = { x: 90, y: 160, step: 16 };
export const SHAPE_SIZE = { width: 110, height: 90 };
export const LINE_SIZE = { width: 140, height: 4 };
export const NEW_SHAPE_COLOR = '#2a2a2a';
export const NOTE_ORIGIN = { x: 40, y: 150, step: 165, columns: 3, places: 9 };

// Pen.
export const STROKE_MIN = 1;
export const STROKE_MAX = 12;

/** A popover keeps this many pixels inside the window's right edge. */
export const POPOVER_EDGE = 8;

// The emoji popover.
export const EMOJI_SEARCH_PLACEHOLDER = 'Search emoji (heart, cat, pizza...)';
export const EMOJI_SEARCH_LABEL = 'Search emoji';
export const EMOJI_RESULTS_HEADING = 'Search results';
export const EMOJI_NONE_FOUND = 'No emoji found. Try another word.';
export const EMOJI_FIRST_CATEGORY = 'smileys';
/** Keywords shown in a result's tooltip. */
export const EMOJI_TOOLTIP_WORDS = 4;

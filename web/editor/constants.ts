/// Fixed numbers and texts of the page editor and the pages it draws.

// The page box every page coordinate is measured in.
export const PAGE_WIDTH = 560;
export const PAGE_HEIGHT = 760;

// The ruled band: from PAGE_BODY_TOP below the top edge to RULED_BOTTOM_GAP
// above the bottom edge.
export const PAGE_BODY_TOP = 36;
export const RULED_BOTTOM_GAP = 50;
export const RULED_HEIGHT = PAGE_HEIGHT - PAGE_BODY_TOP - RULED_BOTTOM_GAP;

export const BASE_LINE_UNIT = 32;
export const DEFAULT_LINE_SPACING = 1;
export const DEFAULT_MARGIN_INSET = 0;

/// Widest picture in line: the text column at margin inset 0.
export const MAX_INLINE_WIDTH = 452;

// Column edges at margin inset 0; wrap floats use them whatever the inset.
export const COLUMN_LEFT = 64;
export const COLUMN_RIGHT = 516;
export const PAGE_MIDDLE_X = PAGE_WIDTH / 2;

export const HIGHLIGHT_DEFAULT = '#fff176';

export const SAVE_DELAY_MS = 400;
/// A failed text save is tried again this long after it failed.
export const SAVE_RETRY_MS = 2000;
export const TYPING_HOLD_FALLBACK_MS = 5000;

export const TITLE_MAX_LENGTH = 150;
export const TAGS_MAX_LENGTH = 60;
export const TITLE_MAX_ROWS = 5;

export const PLACEHOLDER_TEXT = 'Start writing…';
export const TITLE_PLACEHOLDER = 'Title';
export const TAGS_PLACEHOLDER = 'tags, separated, by commas';
export const REMOVE_SIGN = '×';

/// Schemes a Ctrl/Meta-click on a page link may open.
export const OPENABLE_LINK_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

/// Window event that asks every page editor to write its pending text now.
export const FLUSH_EVENT = 'notebook-flush';

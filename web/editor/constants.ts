/** Fixed numbers and texts of the page editor and the pages it draws. */

// The page box every page coordinate is measured in.
export const PAGE_WIDTH = 560;
export const PAGE_HEIGHT = 760;

// The ruled band: from PAGE_BODY_TOP below the top edge to RULED_BOTTOM_GAP
// above the bottom edge.
export const PAGE_BODY_TOP = 36;
export const RULED_BOTTOM_GAP = 50;
export const RULED_HEIGHT = PAGE_HEIGHT - PAGE_BODY_TOP - RULED_BOTTOM_GAP;

export const DEFAULT_LINE_SPACING = 1;
export const DEFAULT_MARGIN_INSET = 0;

// Column edges at margin inset 0; wrap floats use them whatever the inset.
export const COLUMN_LEFT = 64;
export const COLUMN_RIGHT = 516;
export const PAGE_MIDDLE_X = PAGE_WIDTH / 2;

export const BOOKMARK_ON_TITLE = 'Remove bookmark';
export const BOOKMARK_OFF_TITLE = 'Bookmark this page';
/** The ribbon's name carries its page, so the two ribbons of a spread tell apart. */
export const bookmarkLabel = (pageNumber: number) => `Bookmark page ${pageNumber}`;
export const SAVE_DELAY_MS = 400;
/** Changes that go on without a pause are still written this often. */
export const SAVE_MAX_WAIT_MS = 1000;
/** A failed text save is tried again this long after it failed. */
export const SAVE_RETRY_MS = 2000;
export const TYPING_HOLD_FALLBACK_MS = 5000;
/**
 * Fired on the window with text of a closed page editor that met newer text
 * of its page in the same place and was not written.
 */
export const UNSAVED_PAGE_TEXT_EVENT = 'fv:unsaved-page-text';

export const TITLE_MAX_LENGTH = 150;
export const TAGS_MAX_LENGTH = 60;
export const TITLE_MAX_ROWS = 5;

export const TITLE_PLACEHOLDER = 'Title';
export const TAGS_PLACEHOLDER = 'tags, separated, by commas';
export const REMOVE_SIGN = '×';

export const HEART_PATH = 'M50 90 C10 60 2 35 20 18 C33 6 47 14 50 26 C53 14 67 6 80 18 C98 35 90 60 50 90 Z';

/** Outline points of the polygon shapes in a 100 by 100 box. */
export const SHAPE_POLYGONS: Readonly<Record<string, string>> = {
  triangle: '50,4 96,96 4,96',
  rtriangle: '4,4 4,96 96,96',
  diamond: '50,3 97,50 50,97 3,50',
  pentagon: '50,3 97,38 79,95 21,95 3,38',
  hexagon: '26,5 74,5 98,50 74,95 26,95 2,50',
  star: '50,3 61,37 97,37 68,58 79,93 50,72 21,93 32,58 3,37 39,37',
  arrow: '2,35 60,35 60,10 98,50 60,90 60,65 2,65',
  plus: '35,3 65,3 65,35 97,35 97,65 65,65 65,97 35,97 35,65 3,65 3,35 35,35',
  chevron: '2,10 60,10 98,50 60,90 2,90 40,50',
};

// Wrap floats keep this much room around a shape: above and below, and on its
// inner side.
export const WRAP_MARGIN_Y = 8;
export const WRAP_MARGIN_X = 16;


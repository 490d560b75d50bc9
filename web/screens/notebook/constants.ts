// Fixed texts and numbers of the open notebook.

/** The book's natural size; it is only ever scaled, never laid out anew. */
export const BOOK_WIDTH = 1120;
export const BOOK_HEIGHT = 760;
/** Room kept free around the book: 20 px at each side, 10 px above and below. */
export const STAGE_SIDE_ROOM = 40;
export const STAGE_END_ROOM = 20;
export const MIN_SCALE = 0.3;
export const MAX_SCALE = 1.2;

/** The flush wait at the start of a turn, and the flip that follows it. */
export const TURN_WAIT_MS = 60;
export const TURN_MS = 720;
/** After a queued turn started, the queue's next item waits this long. */
export const QUEUE_TURN_WAIT_MS = 780;
/** A queue item that failed to reach the store is tried again this much later. */
export const QUEUE_RETRY_MS = 2000;
/** How long the queue waits for the live page list to show its write. */
export const LIST_CATCH_UP_STEPS = 200;
export const LIST_CATCH_UP_STEP_MS = 10;

/** The page opener's waits: for a running turn, then for the page's spread. */
export const OPENER_STEP_MS = 50;
export const OPENER_TURN_STEPS = 40;
export const OPENER_SPREAD_STEPS = 60;
export const OPENER_SETTLE_MS = 80;

/** Two undo (or two redo) requests this close count once. */
export const UNDO_REQUEST_MERGE_MS = 120;

export const WHEEL_MIN_DELTA = 60;
export const WHEEL_SIDEWAYS_RATIO = 1.5;
export const WHEEL_SPACING_MS = 900;
export const SWIPE_MIN_PX = 60;
export const SWIPE_MAX_SLOPE = 0.6;
/** Where a pointer down starts no swipe. */
export const SWIPE_EXCLUDED =
  '.ProseMirror, .placed-image, .placed-shape, .img-handle, .ink-layer, table, input, textarea, select, button, .corner, .date-fields, .page-tags, .ribbon-btn';
/**
 * Where a focused element keeps the arrow keys to itself: text, fields and
 * every control (a button, a link, anything the focus can reach on purpose).
 */
export const ARROW_KEEPERS = 'input, textarea, select, button, a[href], [contenteditable="true"], [tabindex]';
/** Controls inside the text where a pointer down starts no selection across the spread. */
export const SPREAD_SELECT_EXCLUDED = '.pn-grip, .pn-bar';

export const OPENING_TEXT = 'Opening…';
export const SAVING_TEXT = 'Saving…';
export const SAVED_TEXT = 'Saved';
export const BACK_PREFIX = '← ';
export const closeTitle = (title: string) => `Close “${title}”`;
export const MENU_BUTTON = '⋯';
export const MENU_LABEL = 'Notebook menu';
export const CORNER_PREVIOUS = 'Previous page';
export const CORNER_NEXT = 'Next page';
export const NAV_LABEL = 'Notebook navigation';
export const NAV_PREVIOUS = '← Previous';
export const NAV_PREVIOUS_TITLE = 'Previous (←)';
export const NAV_CONTENTS = 'Contents';
export const NAV_SEARCH = 'Search';
export const NAV_SEARCH_TITLE = 'Search (Ctrl/Cmd+F)';
export const NAV_BOOKMARKS = 'Bookmarks';
export const NAV_GOTO = 'Go To';
export const NAV_PRINT = 'Print / PDF';
export const NAV_NEXT = 'Next →';
export const NAV_NEXT_TITLE = 'Next (→)';
export const pageInfoText = (left: number | undefined, right: number | undefined, total: number) =>
  `Page ${left ?? ''}–${right ?? ''} / ${total}`;
/** What a turn tells a screen reader: the page numbers now shown. */
export const pagesShownText = (left: number | undefined, right: number | undefined, total: number) =>
  left !== undefined && right !== undefined ? `Pages ${left} and ${right} of ${total}` : `Page ${left ?? right ?? ''} of ${total}`;
/** How long the saves must stay settled before "Saved" is read out. */
export const SAVE_ANNOUNCE_QUIET_MS = 2000;
export const spreadInfoTitle = (k: number, spreads: number) => `Spread ${k + 1} of ${spreads}`;

// Fixed numbers and names of the undo journal.

/** Entries, page-detail items and object records kept per page. */
export const JOURNAL_LIMIT = 200;
/** Editor states kept on each side when a page editor closes. */
export const KEPT_HISTORY_STATES = 60;
/** Edits of the same page details closer than this are one undo step. */
export const META_MERGE_MS = 1200;
/** Waiting for an undo step's page to come on screen: steps of 50 ms, 3 s in all. */
export const TARGET_WAIT_STEP_MS = 50;
export const TARGET_WAIT_STEPS = 60;
/** Window event fired after an undo or redo wrote page details back. */
export const META_RESTORED_EVENT = 'qh-meta-restored';

/**
 * Transaction metadata keys that the page editor's flow honours: a change
 * marked so is followed by no pull of text from the next page.
 */
export const META_NO_PULL = 'noPull';
/**
 * An undo or redo of the journal: it brings back a state as it was, so no
 * flow runs after it (a cut it brought back stays undone until the next edit).
 */
export const META_NO_FLOW = 'noFlow';

/** Fixed numbers of the text flow between pages. */

/** Text may run this many line units past the column before it counts as overflow. */
export const OVERFLOW_TOLERANCE_LINES = 0.25;
/** Free room, in line units, below which pull-back never moves a whole block. */
export const WHOLE_BLOCK_ROOM_LINES = 0.9;
/** At most this many white-space characters after a split stay on the first page. */
export const CONTINUATION_SKIP_MAX = 8;
/** A pull-back never takes more than this many rounds. */
export const PULL_MAX_ROUNDS = 30;
/** The line unit used when a page shows none. */
export const DEFAULT_LINE_UNIT = 32;

/** Top-level blocks cut inside at the last fitting position; anything else moves whole. */
export const CUT_INSIDE_TYPES: ReadonlySet<string> = new Set(['paragraph', 'heading', 'codeBlock']);

/**
 * Transaction metadata keys shared with the page editor; the two that the
 * undo journal sets on its own changes are its own.
 */
export { META_NO_FLOW, META_NO_PULL } from '../../undo/constants';
export const META_ADD_TO_HISTORY = 'addToHistory';

/** A page editor pulls text back this long after it is created. */
export const PULL_AFTER_MOUNT_MS = 600;
/** A focus request that asks for a join runs it this long after the caret moved. */
export const JOIN_AFTER_FOCUS_MS = 120;
/** Window event with {pageId}: that page joins text up from the page after it. */
export const JOIN_FROM_NEXT_EVENT = 'qh-join-from-next';

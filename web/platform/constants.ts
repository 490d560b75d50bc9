// Fixed texts and numbers of the application shell.
import type { HostEventName } from './bridgeMap';

/** Fired on the window to make every open editor write its pending text now;
 * the host's event that asks the page to write its pending saves before it
 * closes carries the same name. */
export const NOTEBOOK_FLUSH_EVENT = 'notebook-flush' satisfies HostEventName;

/** Fired on the window after each switch made through `setFullscreen`. */
export const FULLSCREEN_EVENT = 'fv:fullscreen';

/** Local-storage key of the reduced-motion setting (the one key without `fv:`). */
export const REDUCE_MOTION_KEY = 'reduceMotion';

export const DEEP_LINK_PATTERN = /^folioverse:\/\/open\/([A-Za-z0-9-]+)/;
export const DEEP_LINK_MISSING_NOTICE =
  'That notebook is not on this computer (it may have been deleted or not restored yet).';

export const NOTE_BANNER_MS = 5000;
export const ERROR_BANNER_MS = 9000;
export const FULLSCREEN_BAR_HIDE_MS = 500;

/** The × button of a titled panel. */
export const PANEL_CLOSE = 'Close';

/** The support mail buttons of the menus: label and mail subject. */
export const SUPPORT_LINKS = [
  { label: 'Report a bug', subject: 'Reporting a bug' },
  { label: 'Send feedback', subject: 'Feedback Suggestion' },
] as const;

export const DESKTOP_ONLY_SUFFIX = ' is available in the desktop app.';

/**
 * The banner for page text that could not be saved because the page changed
 * meanwhile; it stays until dismissed so the text can still be copied.
 */
export const unsavedTextMessage = (place: { pageNumber: number; notebookTitle: string } | null) =>
  `A change to ${place ? `page ${place.pageNumber} of “${place.notebookTitle}”` : 'a page'} could not be saved because the page changed meanwhile. Copy your text to keep it.`;
export const UNSAVED_TEXT_COPY = 'Copy text';
/** The banner for a change written in the background that did not reach the
 * store, with the store's reason when it gave one. */
export const saveFailedMessage = (reason: string) =>
  reason ? `A change could not be saved: ${reason}` : 'A change could not be saved.';
export const UNSAVED_TEXT_COPIED = 'Copied';
export const UNSAVED_TEXT_COPY_FAILED = 'Could not copy';

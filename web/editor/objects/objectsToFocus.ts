/**
 * The shapes and sticky notes the toolbar has just created: each takes the
 * keyboard focus when it mounts (a note its text, with the selection).
 */
export const objectsToFocus = new Set<string>();

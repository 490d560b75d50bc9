/**
 * The shape or sticky note the toolbar has just created: when it mounts with
 * this id it takes the keyboard focus (a note its text, with the selection).
 */
export const objectToFocus: { id: string | null } = { id: null };

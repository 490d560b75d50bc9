/// The sticky note the toolbar has just created: the note that mounts with
/// this id takes the selection and the keyboard focus.
export const noteToFocus: { id: string | null } = { id: null };

/** Fixed numbers and texts of the picture and shape layers. */

export const PICTURE_MIN_WIDTH = 40;
export const SHAPE_MIN_SIZE = 24;
export const LINE_MIN_HEIGHT = 4;
/** Shift turns in steps of this many degrees. */
export const ROTATE_STEP = 15;

/** A note's text is written this long after the last edit. */
export const NOTE_SAVE_DELAY_MS = 700;
/** A failed note write is tried again this long after it failed. */
export const NOTE_RETRY_MS = 2000;
/** Scroll overflow up to this many pixels is rounding, not text. */
export const NOTE_OVERFLOW_SLACK = 1;
/** The shape bar stands this far below its shape. */
export const SHAPE_BAR_GAP = 22;

/** Arrow keys move a selected object this many page pixels, with Shift the larger step. */
export const ARROW_STEP = 1;
export const ARROW_STEP_SHIFT = 10;

export const PICTURE_ALT = 'Inserted photograph';
/** What assistive technology calls each kind of object. */
export const PICTURE_NAME = 'Picture';
export const NOTE_NAME = 'Sticky note';
export const shapeName = (label: string) => `Shape: ${label.toLowerCase()}`;
export const INLINE_BUTTON_LABEL = 'In line with text';
export const INLINE_BUTTON_TITLE = 'Put this picture in line with the text, so it moves with it';
export const RESIZE_TITLE = 'Resize';
export const ROTATE_TITLE = 'Rotate (hold Shift for 15° steps)';
export const DELETE_SIGN = '×';
export const NOTE_GRIP_TITLE = 'Drag to move this note';
export const NOTE_PLACEHOLDER = 'Write here…';
export const NOTE_TEXT_LABEL = 'Sticky note text';
export const NOTE_COLOUR_LABEL = 'Note colour';
export const WRAP_LABEL = 'Wrap text: ';
export const WRAP_TITLE = 'Let text flow around this shape';

/** Accessible names of the handles, by the kind of object. */
export const HANDLE_LABELS = {
  image: { resize: 'Resize image', rotate: 'Rotate image', delete: 'Delete image' },
  shape: { resize: 'Resize shape', rotate: 'Rotate shape', delete: 'Delete shape' },
} as const;

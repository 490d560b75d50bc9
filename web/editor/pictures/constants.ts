// Fixed numbers and texts of picture files.

/** Longest side of a picture put into a page. */
export const PAGE_PICTURE_MAX_SIDE = 900;
export const JPEG_QUALITY = 0.88;
/** A data URL longer than this is encoded again as JPEG at `JPEG_FALLBACK_QUALITY`. */
export const DATA_URL_MAX_LENGTH = 600_000;
export const JPEG_FALLBACK_QUALITY = 0.85;

export const IMAGE_UNREADABLE = 'Could not read image';
export const NOT_A_DATA_URL = 'Not a data URL';
/**
 * Width of a picture the toolbar puts into the text; one placed picture put
 * in line keeps up to the text column's width instead.
 */
export const NEW_INLINE_PICTURE_WIDTH = 260;

/** Narrowest picture in line the grip allows. */
export const INLINE_MIN_WIDTH = 40;
export const INLINE_PICTURE_ALT = 'Picture';
export const FIX_LABEL = 'Fixed on page';
export const FIX_TITLE = 'Take this picture out of the text so it stays exactly where you put it';
export const DELETE_PICTURE_SIGN = '×';
export const DELETE_PICTURE_LABEL = 'Delete picture';
export const GRIP_TITLE = 'Drag to resize';

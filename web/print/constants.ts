// Fixed texts and numbers of saving files.

/** Title of the folder chooser of a batch of backups. */
export const BACKUP_FOLDER_DIALOG_TITLE = 'Choose a folder for the backups';
export const SAVE_DIALOG_FAILED = 'Could not open the Save dialog: ';

/** A plain browser keeps the download's object URL this long. */
export const DOWNLOAD_URL_LIFETIME_MS = 2000;

/** Longest file name the file system takes, in UTF-8 bytes (Linux NAME_MAX). */
export const FILE_NAME_MAX_BYTES = 255;

/** Characters no file name may hold on any system the files travel to. */
export const FILE_NAME_FORBIDDEN = /[\\/:*?"<>|]/g;

export const NO_PAGES_TO_EXPORT = 'No pages to export';
export const PDF_MEDIA_TYPE = 'application/pdf';

/** Page sizes in PDF points. */
export const A4_PORTRAIT = { width: 595.28, height: 841.89 } as const;

/** Landscape booklet sheets, in points. */
export const BOOKLET_PAPER = {
  a4: { width: 841.89, height: 595.28 },
  letter: { width: 792, height: 612 },
} as const;

export const NO_PAGES_SELECTED = 'No pages selected';
export const COULD_NOT_RENDER = 'Could not render a page';

/** A sheet's image is rendered at twice its CSS size. */
export const RENDER_SCALE = 2;
export const JPEG_QUALITY = 0.92;

/** After pictures and fonts are ready, the engine gets this long to paint. */
export const SETTLE_MS = 150;
/**
 * How long a sheet's pictures may take to enter the document (their object
 * URLs are made in an effect after the sheet mounts).
 */
export const PICTURES_MOUNT_WAIT_MS = 5000;

/** Suffixes of saved booklet files. */
export const BOOKLET_ONE = ' (booklet).pdf';
export const BOOKLET_PART_1 = ' (booklet, part 1 - print this first).pdf';
export const BOOKLET_PART_2 = ' (booklet, part 2 - print this second).pdf';

/** A page's text that runs past its column continues on further sheets, at most this many in all. */
export const MAX_SHEETS_PER_PAGE = 100;

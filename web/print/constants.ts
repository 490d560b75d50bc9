// Fixed texts and numbers of saving files.

/// Title of the folder chooser of a batch of backups.
export const BACKUP_FOLDER_DIALOG_TITLE = 'Choose a folder for the backups';
export const SAVE_DIALOG_FAILED = 'Could not open the Save dialog: ';

/// A plain browser keeps the download's object URL this long.
export const DOWNLOAD_URL_LIFETIME_MS = 2000;

/// Longest file name the file system takes, in UTF-8 bytes (Linux NAME_MAX).
export const FILE_NAME_MAX_BYTES = 255;

/// Characters no file name may hold on any system the files travel to.
export const FILE_NAME_FORBIDDEN = /[\\/:*?"<>|]/g;

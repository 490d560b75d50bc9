// Fixed texts, numbers and addresses of the Drive sign-in and the Drive requests.

export const AUTH_PATH = '/o/oauth2/v2/auth';
export const TOKEN_PATH = '/token';
export const REVOKE_PATH = '/revoke';
export const API_PATH = '/drive/v3';
export const UPLOAD_PATH = '/upload/drive/v3';

export const DRIVE_SCOPE = 'https://www.googleapis.com/auth/drive.file openid';

/** The credential entry holding the tokens. */
export const TOKEN_SECRET_NAME = 'google-drive-token';

export const DRIVE_REQUEST_TIMEOUT = 120000;
export const DRIVE_TRANSFER_TIMEOUT = 600000;
export const DRIVE_DOWNLOAD_LIMIT = 209715200;

/** A token counts as expired this long before the provider would refuse it. */
export const TOKEN_EARLY_RENEWAL_S = 60;

export const VERIFIER_BYTES = 48;
export const STATE_BYTES = 16;

export const OAUTH_CODE_EVENT = 'oauth-code';
export const OAUTH_TIMEOUT_PAYLOAD = 'timeout';

export const FOLDER_MIME_TYPE = 'application/vnd.google-apps.folder';
export const DRIVE_FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
export const LEGACY_FOLDER_NAMES: readonly string[] = ['Folioverse-Backups-belvorin-7f3a9c1e'];

export const LIST_PAGE_SIZE = 200;
export const DRIVE_FILE_SUFFIX = '.diary';
export const UNTITLED_FILE_NAME = 'Notebook';
export const FILE_NAME_MAX_UNITS = 100;
export const TITLE_PROPERTY_MAX_UNITS = 100;
/** Pages read at once when a run takes the change stamps of all notebooks. */
export const STAMP_PAGE_BATCH = 500;
/**
 * Drive refuses an application property whose key and value together take
 * more UTF-8 bytes than this.
 */
export const APP_PROPERTY_MAX_BYTES = 124;
export const BOUNDARY_PREFIX = 'fv';
/** The most file ids one generateIds request hands out. */
export const GENERATE_IDS_MAX = 1000;

/**
 * Local-storage keys (JSON values) of the Drive feature: the connection
 * flag and the storage-full flag. The sync's records are in the
 * bookkeeping table.
 */
export const DRIVE_KEYS = {
  connected: 'fv:drive:connected',
  storageFull: 'fv:drive:storageFull',
} as const;

export const DRIVE_MESSAGES = {
  notSetUp: 'Google Drive is not set up in this build yet.',
  desktopOnly: 'Google Drive backup is available in the desktop app.',
  signInTimeout: 'Sign-in took too long. Please try again.',
  signInCancelled: 'Google sign-in was cancelled.',
  signInUnverified: 'Google sign-in could not be verified. Please try again.',
  signInFailed: 'Google sign-in failed',
  notConnected: 'Not connected to Google Drive.',
  timeout: 'Google Drive did not answer in time. Check your internet connection and try again.',
  interrupted: 'The connection to Google Drive was interrupted. Check your internet connection and try again.',
  accessExpired: 'Google Drive access expired. Please reconnect.',
  tooLarge: 'A file in Drive is too large to restore.',
  storageFull:
    "We couldn't sync your notebook because your Google Drive doesn't have enough available storage. Free up some space in Google Drive and try again.",
} as const;

export function driveErrorText(status: number): string {
  return `Google Drive error (${status}).`;
}

export const STORAGE_FULL_ERROR_NAME = 'DriveStorageFullError';
export const STORAGE_QUOTA_REASON = 'storageQuotaExceeded';

/** The root's background sync: first this long after start, then at this interval. */
export const DRIVE_SYNC_FIRST_MS = 8000;
export const DRIVE_SYNC_EVERY_MS = 600000;

/**
 * The " (n)" that a unique title gets at its very end: a white-space
 * character, "(", digits and ")".
 */
export const NUMBERED_TITLE_SUFFIX = /\s\(\d+\)$/;

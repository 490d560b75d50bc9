// Fixed texts, keys and numbers of the update check and the update dialog.

/** Local-storage key of the snooze record. */
export const SNOOZE_KEY = 'fv:update-later';
/** The window event that asks for a manual check. */
export const CHECK_UPDATES_EVENT = 'fv:check-updates';

export const SNOOZE_MS = 259_200_000; // 3 days
export const FIRST_CHECK_MS = 5000;
export const CHECK_EVERY_MS = 21_600_000; // 6 hours
/**
 * The host keeps the safety copies of this many update runs
 * (`kRunsKept` in src/commands/updatebackups.cpp).
 */
export const UPDATE_BACKUP_RUNS_KEPT = 3;
/** Release notes show at most this many characters. */
export const NOTES_MAX_CHARS = 1200;

export const UPDATE_TEXTS = {
  offline: 'You are not connected to the internet, so Quillhaven cannot check for updates. Connect and try again.',
  unreachable: 'Quillhaven could not reach the update service just now. Please try again in a little while. Your app keeps working as it is.',
  /** The host's own answer in a build without an update key. */
  notSetUp: 'Updates are not set up in this build.',
  backupStep: 'Saving a safety copy of your notebooks…',
  downloadStep: 'Downloading the update…',
  restartStep: 'Restarting Quillhaven…',
  installStep: 'Installing… Quillhaven will restart.',
  restartFailed: 'The update has been installed, but Quillhaven could not restart itself. Please close Quillhaven and open it again to finish.',
  backupFailed: 'The update was not installed, because a safety copy of your notebooks could not be saved. Your notebooks were not changed. Check that the disk has free space, then choose Try again.',
  failed: 'The update was not installed. Your notebooks were not changed. Please try again.',
  details: ' Details: ',
  installedHeading: 'Update installed',
  requiredHeading: 'Update required',
  availableHeading: 'Update available',
  requiredLine: 'This update is needed to keep Quillhaven working and secure.',
  safeLine: 'Your notebooks are copied to a safe folder first, and the update does not change them.',
  later: 'Later',
  notNow: 'Not now',
  restartNow: 'Restart now',
  updating: 'Updating…',
  tryAgain: 'Try again',
  updateNow: 'Update now',
  cancel: 'Cancel',
  currentHeading: "You're up to date",
  updatesHeading: 'Updates',
  close: 'Close',
  unsupported: 'Checking for updates is available in the desktop app.',
  dialogLabel: 'Update',
  /** A folder the program cannot be changed in; retrying never helps. */
  readOnly: 'The update was not installed, because Quillhaven is being opened from a place that cannot be changed (usually a system folder or a read-only disk). Your notebooks were not changed. Quit Quillhaven, put it in a folder of your own (such as .local/bin in your home folder), open it from there, and update again.',
  stopped: (stage: string) => `The update stopped at: ${stage}`,
  installedBody: (version: string) => `Quillhaven ${version} is installed. It needs a restart to start using it.`,
  readyBody: (version: string, running: string) => `Quillhaven ${version} is ready. You have ${running}.`,
  currentBody: (version: string) => `Quillhaven ${version} is the newest version.`,
} as const;

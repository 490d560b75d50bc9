// Fixed texts of the Drive dialogs and the sync summary.
import type { DriveSyncStats } from './driveSync';

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** "<done + 1, at most total> of <total>": the item being worked on. */
export function progressText(done: number, total: number): string {
  return `${Math.min(done + 1, total)} of ${total}`;
}

export const DRIVE_DIALOG_TEXTS = {
  heading: 'Google Drive backup',
  label: 'Google Drive',
  storageFullTitle: 'Google Drive storage is full',
  storageFullSafe: 'Your notebooks are safe on this computer and have not been changed.',
  notConfigured:
    'Google Drive is not set up in this build yet. It needs a Google Cloud sign-in key (see the setup notes), which has not been added.',
  notConnected:
    'Connect your Google account to keep a copy of your notebooks in your own Drive. The app can only see the folder it creates, nothing else in your Drive.',
  connected:
    'Connected. Your notebooks are backed up to a private folder in your Google Drive about every 10 minutes while the app is open. On a new computer, connect the same Google account to bring them back — notebooks already on that computer are never changed.',
  lastSynced: (when: string) => `Last synced ${when}.`,
  decisions: (n: number) =>
    `${n} ${plural(n, 'notebook', 'notebooks')} in Drive ${plural(n, 'has', 'have')} the same name as ${plural(n, 'one', 'ones')} on this computer and ${plural(n, 'needs', 'need')} your decision.`,
  reviewNow: 'Review now',
  deleteLegend: 'When I delete a notebook forever',
  keepInDrive: ' Keep its backup in Drive (safest)',
  alsoDelete: ' Also delete it from Drive',
  deleteConfirm:
    'From now on, when you empty the Trash or use “Delete forever”, the notebook’s copy in Drive goes to your Google Drive Trash too (Google keeps it there for about 30 days). Moving a notebook to Trash never touches Drive.',
  cancel: 'Cancel',
  confirmAlsoDelete: 'Yes, also delete from Drive',
  close: 'Close',
  bringBack: 'Bring back from Drive…',
  findDuplicates: 'Find duplicates…',
  disconnect: 'Disconnect',
  disconnected: 'Disconnected. Copies already in Drive are kept.',
  working: (progress: string) => (progress ? `Working… ${progress}` : 'Working…'),
  connect: 'Connect Google Drive',
  retry: 'Retry Sync',
  syncNow: 'Sync now',
  somethingWrong: 'Something went wrong',
} as const;

export const BRING_BACK_TEXTS = {
  heading: 'Bring back from Drive',
  intro:
    'These notebooks are in your Drive folder but not on this computer, for example ones you deleted here. Nothing in Drive is changed.',
  loading: 'Looking in your Drive folder…',
  empty: 'Everything in your Drive folder is already on this computer.',
  listLabel: 'Notebooks in Drive but not on this computer',
  saved: (date: string) => ` · saved ${date}`,
  close: 'Close',
  selected: (n: number) => `Bring back selected (${n})`,
  everything: (n: number) => `Bring back everything (${n})`,
  report: (added: number, skipped: number) =>
    `Brought back ${added} ${plural(added, 'notebook', 'notebooks')} from Drive${
      skipped > 0 ? `, skipped ${skipped} as you chose` : ''
    }.`,
  readFailed: 'Could not read your Drive folder.',
  bringFailed: 'Could not bring the notebooks back.',
} as const;

export const DUPLICATES_TEXTS = {
  heading: 'Find duplicates',
  intro:
    'Notebooks that say exactly the same thing, even if their names differ ("Diary" and "Diary (1)"). The copy to keep is not ticked. Nothing is removed until you confirm.',
  localHeading: 'On this computer',
  looking: 'Looking…',
  noLocal: 'No duplicates here.',
  localListLabel: 'Duplicate notebooks on this computer',
  keep: 'Keep',
  remove: (title: string) => `Remove ${title}`,
  pages: (n: number) => `· ${n} ${plural(n, 'page', 'pages')}`,
  moveLocal: (n: number) => `Move ${n} ticked to the Trash…`,
  confirmLocal: (n: number) =>
    `Move ${n} ticked ${plural(n, 'notebook', 'notebooks')} to the Trash? You can restore them from the Trash.`,
  confirmLocalYes: 'Yes, move to the Trash',
  movedLocal: (n: number) =>
    `Moved ${n} ${plural(n, 'notebook', 'notebooks')} to the Trash. You can restore them from Menu → Trash.`,
  localFailed: 'Could not look at your notebooks.',
  trashFailed: 'Could not move them to the Trash.',
  driveHeading: 'In Google Drive',
  check: 'Check my Drive folder',
  checking: (progress: string) => (progress ? `Checking… ${progress}` : 'Checking…'),
  checkNote: 'This reads every notebook file in your Drive folder, so it can take a while.',
  noDrive: 'No duplicates in Drive.',
  driveListLabel: 'Duplicate notebooks in Google Drive',
  removeDrive: (title: string) => `Remove Drive copy of ${title}`,
  saved: (date: string) => `· saved ${date}`,
  usedHere: ' · used by this computer',
  moveDrive: (n: number) => `Move ${n} ticked to the Drive Trash…`,
  confirmDrive: (n: number) =>
    `Move ${n} ticked ${plural(n, 'copy', 'copies')} to Google Drive's Trash? Google keeps them there for about 30 days, and you can restore them from Drive's Trash. The notebooks marked Keep stay in Drive.`,
  confirmDriveYes: 'Yes, move to the Drive Trash',
  movedDrive: (n: number) =>
    `Moved ${n} ${plural(n, 'copy', 'copies')} to Google Drive's Trash. Google keeps them there for about 30 days.`,
  readFailed: 'Could not read your Drive folder.',
  driveTrashFailed: 'Could not move them to the Drive Trash.',
  cancel: 'Cancel',
  close: 'Close',
} as const;

/** What a completed sync run did, in one line for the Drive dialog. */
export function driveSyncSummary(stats: DriveSyncStats): string {
  const { downloaded, renamed, uploaded, skipped, keptInDrive } = stats;
  const sentences = [
    `Synced. ${downloaded} ${plural(downloaded, 'notebook', 'notebooks')} brought from Drive${
      renamed > 0 ? ` (${renamed} renamed because the name already existed)` : ''
    }, ${uploaded} backed up.`,
  ];
  if (skipped > 0) sentences.push(`${skipped} ${plural(skipped, 'notebook', 'notebooks')} skipped, as you chose.`);
  if (keptInDrive > 0) {
    const one = keptInDrive === 1;
    sentences.push(
      `${keptInDrive} ${one ? 'notebook' : 'notebooks'} you deleted on this computer ${one ? 'stays' : 'stay'} in Drive and ${
        one ? 'is' : 'are'
      } not brought back. To get ${one ? 'it' : 'them'} back, use “Bring back from Drive…”.`,
    );
  }
  const { unreadable, tooLarge } = stats;
  if (unreadable.length > 0) {
    const one = unreadable.length === 1;
    sentences.push(
      `${unreadable.length} ${one ? 'file' : 'files'} in Drive could not be read and ${one ? 'was' : 'were'} skipped: ${quoted(unreadable)}.`,
    );
  }
  if (tooLarge.length > 0) {
    const one = tooLarge.length === 1;
    sentences.push(
      `${tooLarge.length} ${one ? 'notebook was' : 'notebooks were'} not backed up because ${
        one ? 'it is' : 'they are'
      } too large to be brought back from Drive (over 200 MB): ${quoted(tooLarge)}.`,
    );
  }
  return sentences.join(' ');
}

const quoted = (names: string[]) => names.map((name) => `“${name}”`).join(', ');

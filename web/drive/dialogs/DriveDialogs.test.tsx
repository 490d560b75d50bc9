import { resetStore } from '../../test/fakeIndexedDb';
import { act, type ReactElement } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred as pending } from '../../test/deferred';
import { untilCommitted as until, useTestRoot } from '../../test/reactTestRoot';

// The dialogs' own states against stand-ins for the sync and the Drive
// operations; the real ones run against the fake Drive in the host tests.
const env = vi.hoisted(() => ({ desktop: true, configured: true }));
vi.mock('../../platform/appInfo', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  get isDesktopApp() {
    return env.desktop;
  },
}));
vi.mock('../driveAuth', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  isDriveConfigured: () => env.configured,
  connectDrive: vi.fn(),
  disconnectDrive: vi.fn(),
}));
vi.mock('../driveSync', async (importOriginal) => ({ ...(await importOriginal<object>()), syncDrive: vi.fn() }));
vi.mock('../driveBringBack', () => ({ listDriveOnlyNotebooks: vi.fn(), bringBackFromDrive: vi.fn() }));
vi.mock('../driveDuplicates', () => ({
  findLocalDuplicates: vi.fn(),
  findDriveDuplicates: vi.fn(),
  trashDriveFiles: vi.fn(),
}));

import { writeBookkeeping } from '../../data/bookkeeping';
import { db } from '../../data/db';
import { createNotebook, isDeleteFromDriveOn } from '../../data/notebooks';
import { DRIVE_KEYS, DRIVE_MESSAGES } from '../constants';
import { BRING_BACK_TEXTS, DRIVE_DIALOG_TEXTS as T } from '../dialogTexts';
import { DriveStorageFullError } from '../driveApi';
import { connectDrive, disconnectDrive } from '../driveAuth';
import { bringBackFromDrive, listDriveOnlyNotebooks, type DriveOnlyNotebook } from '../driveBringBack';
import { findDriveDuplicates, findLocalDuplicates, trashDriveFiles, type DriveDuplicateCopy } from '../driveDuplicates';
import { syncDrive, type DriveSyncOptions, type DriveSyncStats } from '../driveSync';
import { driveSyncStats } from '../syncStats';
import { BringBackDialog } from './BringBackDialog';
import { DriveBackupDialog } from './DriveBackupDialog';
import { FindDuplicatesDialog } from './FindDuplicatesDialog';

const sync = vi.mocked(syncDrive);
const STATS: DriveSyncStats = driveSyncStats({ uploaded: 1 });
const SUMMARY = 'Synced. 0 notebooks brought from Drive, 1 backed up.';

const view = useTestRoot();
let closed: number;

beforeEach(async () => {
  await resetStore();
  localStorage.clear();
  vi.clearAllMocks();
  env.desktop = true;
  env.configured = true;
  closed = 0;
  vi.mocked(disconnectDrive).mockReturnValue(new Promise(() => undefined));
});

const connectHere = () => localStorage.setItem(DRIVE_KEYS.connected, 'true');
/** The last run, in folder f1, as the sync records it. */
const storeState = (state: object) => writeBookkeeping('drive:state', { folderId: 'f1', ...state });
/** Clashes left for a decision in the folder of the last run. */
async function storeDecisions(needs: Record<string, string>) {
  await storeState({});
  await writeBookkeeping('drive:records:f1', { needs });
}
const onClose = () => (closed += 1);

const show = (element: ReactElement) => view.render(element);

const texts = (selector: string) => [...view.container.querySelectorAll(selector)].map((e) => e.textContent);
const buttons = () => texts('.modal-actions button');
const button = (text: string) => {
  const found = [...view.container.querySelectorAll('button')].find((b) => b.textContent === text);
  if (!found) throw new Error(`no button "${text}" among ${texts('button').join(' | ')}`);
  return found as HTMLButtonElement;
};
const radios = () => [...view.container.querySelectorAll<HTMLInputElement>('input[name="drive-del"]')];

async function click(element: Element) {
  await act(async () => (element as HTMLElement).click());
}

describe('DriveBackupDialog', () => {
  const LAST_SYNC = Date.UTC(2026, 2, 4, 9, 30);

  it.each([
    ['outside the desktop app', { desktop: false }, DRIVE_MESSAGES.desktopOnly, ['Close']],
    ['without a sign-in key', { configured: false }, T.notConfigured, ['Close']],
    ['not connected', {}, T.notConnected, ['Close', 'Connect Google Drive']],
  ])('%s says so', (_case, setting, sentence, actions) => {
    Object.assign(env, setting);
    show(<DriveBackupDialog onClose={onClose} />);
    expect(view.container.querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe('Google Drive');
    expect(texts('h2')).toEqual(['Google Drive backup']);
    expect(texts('.modal > p')).toEqual([sentence]);
    expect(buttons()).toEqual(actions);
    expect(view.container.querySelector('fieldset.drive-delete') !== null).toBe(actions.length > 1);
  });

  it('connected, shows the last sync and every action', async () => {
    connectHere();
    await storeState({ lastSync: LAST_SYNC });
    show(<DriveBackupDialog onClose={onClose} />);
    await until(() => texts('.modal > p').length === 2);
    expect(texts('.modal > p')).toEqual([T.connected, `Last synced ${new Date(LAST_SYNC).toLocaleString()}.`]);
    expect(buttons()).toEqual(['Close', 'Bring back from Drive…', 'Find duplicates…', 'Disconnect', 'Sync now']);
    expect(texts('legend')).toEqual(['When I delete a notebook forever']);
    expect(texts('fieldset label')).toEqual([' Keep its backup in Drive (safest)', ' Also delete it from Drive']);
    expect(radios().map((r) => r.checked)).toEqual([true, false]);
  });

  it('asks about a clash left by a background run through an interactive run', async () => {
    connectHere();
    await storeDecisions({ 'remote-1': 'Trip' });
    show(<DriveBackupDialog onClose={onClose} />);
    await until(() => view.container.querySelector('[role="status"]'));
    const line = view.container.querySelector('[role="status"]')!;
    expect(line.querySelector('strong')?.textContent).toBe(
      '1 notebook in Drive has the same name as one on this computer and needs your decision.',
    );
    expect(line.textContent).toBe(
      '1 notebook in Drive has the same name as one on this computer and needs your decision. Review now',
    );
    sync.mockImplementation(async () => {
      await storeDecisions({});
      return { ...STATS, downloaded: 1 };
    });
    await click(button('Review now'));
    expect(connectDrive).not.toHaveBeenCalled();
    expect(sync).toHaveBeenCalledWith(expect.objectContaining({ interactive: true }));
    await until(() => view.container.querySelector('[role="status"]') === null);
    expect(texts('.modal > p.dim').at(-1)).toBe('Synced. 1 notebook brought from Drive, 1 backed up.');
  });

  it('names the decisions in the plural', async () => {
    connectHere();
    await storeDecisions({ a: 'Trip', b: 'Diary' });
    show(<DriveBackupDialog onClose={onClose} />);
    await until(() => view.container.querySelector('[role="status"] strong'));
    expect(view.container.querySelector('[role="status"] strong')?.textContent).toBe(
      '2 notebooks in Drive have the same name as ones on this computer and need your decision.',
    );
  });

  it('connects, then syncs, and shows the summary', async () => {
    vi.mocked(connectDrive).mockImplementation(async () => connectHere());
    sync.mockImplementation(async () => {
      await storeState({ lastSync: LAST_SYNC });
      return STATS;
    });
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Connect Google Drive'));
    expect(connectDrive).toHaveBeenCalledTimes(1);
    await until(() => texts('.modal > p').includes(SUMMARY));
    expect(texts('.modal > p')).toEqual([
      T.connected,
      `Last synced ${new Date(LAST_SYNC).toLocaleString()}.`,
      SUMMARY,
    ]);
    expect(buttons().at(-1)).toBe('Sync now');
  });

  it('shows the progress while a run is under way, and none while the total is 0', async () => {
    connectHere();
    const run = pending<DriveSyncStats>();
    let report: DriveSyncOptions['onProgress'];
    sync.mockImplementation((options) => {
      report = options?.onProgress;
      return run.promise;
    });
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Sync now'));
    expect(buttons().at(-1)).toBe('Working…');
    act(() => report!(0, 0));
    expect(buttons().at(-1)).toBe('Working…');
    act(() => report!(1, 3));
    expect(buttons().at(-1)).toBe('Working… 2 of 3');
    expect(button('Disconnect').disabled).toBe(true);
    expect(button('Close').disabled).toBe(false);
    await act(async () => run.resolve(STATS));
    expect(buttons().at(-1)).toBe('Sync now');
    expect(button('Disconnect').disabled).toBe(false);
  });

  it('a full Drive shows the storage block and "Retry Sync" but no error line; a later success removes both', async () => {
    connectHere();
    sync.mockRejectedValueOnce(new DriveStorageFullError());
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Sync now'));
    expect(texts('[role="alert"] p')).toEqual([
      'Google Drive storage is full',
      DRIVE_MESSAGES.storageFull,
      'Your notebooks are safe on this computer and have not been changed.',
    ]);
    expect(view.container.querySelector('[role="alert"] strong')?.textContent).toBe('Google Drive storage is full');
    expect(view.container.querySelectorAll('.modal > .error-text')).toHaveLength(0);
    expect(buttons().at(-1)).toBe('Retry Sync');

    sync.mockResolvedValueOnce(STATS);
    await click(button('Retry Sync'));
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
    expect(buttons().at(-1)).toBe('Sync now');
    expect(texts('.modal > p.dim').at(-1)).toBe(SUMMARY);
  });

  it('reads the full flag when it opens', () => {
    connectHere();
    localStorage.setItem(DRIVE_KEYS.storageFull, 'true');
    show(<DriveBackupDialog onClose={onClose} />);
    expect(view.container.querySelector('[role="alert"]')).not.toBeNull();
    expect(buttons().at(-1)).toBe('Retry Sync');
  });

  it.each([
    ['an error shows its message', new Error('Google Drive error (500).'), 'Google Drive error (500).'],
    [
      'a host command’s plain failure shows the host’s sentence',
      'Could not read the system keychain: No keyring daemon',
      'Could not read the system keychain: No keyring daemon',
    ],
    ['a failure with nothing to say', undefined, 'Something went wrong'],
  ])('%s', async (_case, failure, line) => {
    connectHere();
    sync.mockRejectedValueOnce(failure);
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Sync now'));
    expect(texts('.modal > .error-text')).toEqual([line]);
    expect(view.container.querySelector('[role="alert"]')).toBeNull();
  });

  it('" Also delete it from Drive" asks first; "Cancel" leaves the preference off, "Yes" turns it on', async () => {
    connectHere();
    show(<DriveBackupDialog onClose={onClose} />);
    await click(radios()[1]);
    expect(texts('.drive-confirm p')).toEqual([
      'From now on, when you empty the Trash or use “Delete forever”, the notebook’s copy in Drive goes to your Google Drive Trash too (Google keeps it there for about 30 days). Moving a notebook to Trash never touches Drive.',
    ]);
    expect(radios().map((r) => r.checked)).toEqual([false, true]);
    expect(isDeleteFromDriveOn()).toBe(false);
    await click(button('Cancel'));
    expect(view.container.querySelector('.drive-confirm')).toBeNull();
    expect(radios().map((r) => r.checked)).toEqual([true, false]);
    expect(isDeleteFromDriveOn()).toBe(false);

    await click(radios()[1]);
    await click(button('Yes, also delete from Drive'));
    expect(view.container.querySelector('.drive-confirm')).toBeNull();
    expect(isDeleteFromDriveOn()).toBe(true);
    expect(radios().map((r) => r.checked)).toEqual([false, true]);

    await click(radios()[0]);
    expect(isDeleteFromDriveOn()).toBe(false);
    expect(radios().map((r) => r.checked)).toEqual([true, false]);
  });

  it('"Disconnect" shows its summary at once, while the revocation is still under way', async () => {
    connectHere();
    await storeDecisions({ 'remote-1': 'Trip' });
    show(<DriveBackupDialog onClose={onClose} />);
    await until(() => view.container.querySelector('[role="status"]'));
    await click(button('Disconnect'));
    expect(disconnectDrive).toHaveBeenCalledTimes(1);
    expect(texts('.modal > p')).toEqual([T.notConnected, 'Disconnected. Copies already in Drive are kept.']);
    expect(buttons()).toEqual(['Close', 'Connect Google Drive']);
  });

  it('a click on the backdrop closes it, also while a run is under way', async () => {
    connectHere();
    sync.mockReturnValue(new Promise(() => undefined));
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Sync now'));
    await click(view.container.querySelector('.modal')!);
    expect(closed).toBe(0);
    await click(view.container.querySelector('.modal-backdrop')!);
    expect(closed).toBe(1);
  });

  it("takes the bring-back report as its summary and reads the decisions again when it closes", async () => {
    connectHere();
    vi.mocked(listDriveOnlyNotebooks).mockResolvedValue([{ fileId: 'f1', nbId: 'n1', title: 'Trip', stamp: 0 }]);
    vi.mocked(bringBackFromDrive).mockImplementation(async () => {
      await storeDecisions({ n1: 'Trip' });
      return { added: 0, skipped: 1 };
    });
    show(<DriveBackupDialog onClose={onClose} />);
    await click(button('Bring back from Drive…'));
    await until(() => view.container.querySelector('.drive-list'));
    expect(view.container.querySelectorAll('.modal-backdrop')).toHaveLength(2);
    await click(button('Bring back everything (1)'));
    await until(() => view.container.querySelectorAll('.modal-backdrop').length === 1);
    expect(texts('.modal > p.dim').at(-1)).toBe('Brought back 0 notebooks from Drive, skipped 1 as you chose.');
    await until(() => view.container.querySelector('[role="status"] strong'));
    expect(view.container.querySelector('[role="status"] strong')?.textContent).toMatch(/^1 notebook in Drive has/);
    expect(closed).toBe(0);
  });
});

describe('BringBackDialog', () => {
  const TRIP: DriveOnlyNotebook = { fileId: 'f1', nbId: 'n1', title: 'Trip', stamp: Date.UTC(2025, 5, 1) };
  const ODD: DriveOnlyNotebook = { fileId: 'f2', nbId: 'n2', title: '<img src=x onerror="alert(1)">', stamp: 0 };
  let messages: string[];

  beforeEach(() => {
    messages = [];
  });

  const open = () => show(<BringBackDialog onClose={onClose} onDone={(message) => messages.push(message)} />);

  it('lists what is only in Drive, titles as text, and brings back the ticked ones', async () => {
    vi.mocked(listDriveOnlyNotebooks).mockResolvedValue([TRIP, ODD]);
    const run = pending<{ added: number; skipped: number }>();
    let report: ((done: number, total: number) => void) | undefined;
    vi.mocked(bringBackFromDrive).mockImplementation((_items, onProgress) => {
      report = onProgress;
      return run.promise;
    });
    open();
    expect(texts('.modal > p')).toEqual([BRING_BACK_TEXTS.intro, 'Looking in your Drive folder…']);
    await until(() => view.container.querySelector('.drive-list'));
    expect(view.container.querySelector('.drive-list')?.getAttribute('aria-label')).toBe(
      'Notebooks in Drive but not on this computer',
    );
    expect(texts('.drive-list li')).toEqual([
      `Trip · saved ${new Date(TRIP.stamp).toLocaleDateString()}`,
      '<img src=x onerror="alert(1)">',
    ]);
    expect(view.container.querySelector('img')).toBeNull();
    expect(buttons()).toEqual(['Close', 'Bring back selected (0)', 'Bring back everything (2)']);
    expect(button('Bring back selected (0)').disabled).toBe(true);

    await click(view.container.querySelectorAll('.drive-list input')[1]);
    await click(button('Bring back selected (1)'));
    expect(bringBackFromDrive).toHaveBeenCalledWith([ODD], expect.any(Function));
    expect(buttons()[1]).toBe('Working…');
    act(() => report!(1, 3));
    expect(buttons()).toEqual(['Close', 'Working… 2 of 3', 'Bring back everything (2)']);
    expect([...view.container.querySelectorAll('button, input')].every((e) => (e as HTMLButtonElement).disabled)).toBe(true);

    await click(view.container.querySelector('.modal-backdrop')!);
    expect(closed).toBe(0);
    await act(async () => run.resolve({ added: 1, skipped: 0 }));
    expect(messages).toEqual(['Brought back 1 notebook from Drive.']);
    expect(closed).toBe(1);
  });

  it('reports what was skipped; a failure stays open with its message', async () => {
    vi.mocked(listDriveOnlyNotebooks).mockResolvedValue([TRIP, ODD]);
    vi.mocked(bringBackFromDrive).mockRejectedValueOnce(new Error('Google Drive error (503).'));
    open();
    await until(() => view.container.querySelector('.drive-list'));
    await click(button('Bring back everything (2)'));
    expect(texts('.error-text')).toEqual(['Google Drive error (503).']);
    expect(closed).toBe(0);
    vi.mocked(bringBackFromDrive).mockResolvedValueOnce({ added: 2, skipped: 3 });
    await click(button('Bring back everything (2)'));
    expect(bringBackFromDrive).toHaveBeenLastCalledWith([TRIP, ODD], expect.any(Function));
    expect(messages).toEqual(['Brought back 2 notebooks from Drive, skipped 3 as you chose.']);
  });

  it.each([
    ['nothing only in Drive', () => Promise.resolve([]), 'Everything in your Drive folder is already on this computer.'],
    ['an unreadable folder', () => Promise.reject(new Error('')), 'Could not read your Drive folder.'],
  ])('%s', async (_case, list, line) => {
    vi.mocked(listDriveOnlyNotebooks).mockImplementation(list);
    open();
    await until(() => texts('.modal > p').includes(line));
    expect(texts('.modal > p')).toEqual([BRING_BACK_TEXTS.intro, line]);
    expect(buttons()).toEqual(['Close']);
    await click(view.container.querySelector('.modal-backdrop')!);
    expect(closed).toBe(1);
  });
});

describe('FindDuplicatesDialog', () => {
  const copy = (fileId: string, title: string, stamp: number, onThisComputer = false): DriveDuplicateCopy => ({
    fileId,
    nbId: `nb-${fileId}`,
    title,
    stamp,
    onThisComputer,
  });

  async function openWithDiaries() {
    const diary = await createNotebook('Diary', '', '', 'classic');
    const copyOf = await createNotebook('Diary (1)', '', '', 'classic');
    const local = (id: string, title: string) => ({ id, title, pages: 1, createdAt: 1, updatedAt: 1 });
    vi.mocked(findLocalDuplicates).mockResolvedValueOnce([
      { copies: [local(diary.id, 'Diary'), local(copyOf.id, 'Diary (1)')] },
    ]);
    vi.mocked(findLocalDuplicates).mockResolvedValueOnce([]);
    show(<FindDuplicatesDialog onClose={onClose} />);
    await until(() => view.container.querySelector('.drive-list'));
    return { diary, copyOf };
  }

  it('keeps the first copy and moves the ticked ones to the Trash after confirming', async () => {
    const { diary, copyOf } = await openWithDiaries();
    expect(texts('h2, h3')).toEqual(['Find duplicates', 'On this computer']);
    expect(texts('.modal > p')).toEqual([
      'Notebooks that say exactly the same thing, even if their names differ ("Diary" and "Diary (1)"). The copy to keep is not ticked. Nothing is removed until you confirm.',
    ]);
    expect(view.container.querySelector('.drive-list')?.getAttribute('aria-label')).toBe('Duplicate notebooks on this computer');
    expect(texts('.drive-list label')).toEqual(['KeepDiary · 1 page', 'Diary (1) · 1 page']);
    const box = view.container.querySelector<HTMLInputElement>('.drive-list input')!;
    expect([box.getAttribute('aria-label'), box.checked]).toEqual(['Remove Diary (1)', true]);

    await click(button('Move 1 ticked to the Trash…'));
    expect(texts('.drive-confirm p')).toEqual(['Move 1 ticked notebook to the Trash? You can restore them from the Trash.']);
    await click(button('Cancel'));
    expect(view.container.querySelector('.drive-confirm')).toBeNull();
    await click(button('Move 1 ticked to the Trash…'));
    await click(button('Yes, move to the Trash'));
    await until(() => texts('[role="status"]').length);
    expect(texts('[role="status"]')).toEqual([
      'Moved 1 notebook to the Trash. You can restore them from Menu → Trash.',
    ]);
    expect((await db.notebooks.get(copyOf.id))?.deletedAt).toBeTypeOf('number');
    expect((await db.notebooks.get(diary.id))?.deletedAt).toBeUndefined();
    expect(findLocalDuplicates).toHaveBeenCalledTimes(2);
    expect(texts('section p')).toEqual(['No duplicates here.']);
  });

  it('unticking all disables the move, and the Drive section shows only while connected', async () => {
    await openWithDiaries();
    expect(texts('h3')).toEqual(['On this computer']);
    await click(view.container.querySelector('.drive-list input')!);
    expect(button('Move 0 ticked to the Trash…').disabled).toBe(true);
  });

  it('checks Drive, keeps the copy used here, and moves the others to the Drive Trash', async () => {
    connectHere();
    vi.mocked(findLocalDuplicates).mockResolvedValue([]);
    const check = pending<{ copies: DriveDuplicateCopy[] }[]>();
    let report: ((done: number, total: number) => void) | undefined;
    vi.mocked(findDriveDuplicates).mockImplementation((onProgress) => {
      report = onProgress;
      return check.promise;
    });
    vi.mocked(trashDriveFiles).mockResolvedValue(2);
    show(<FindDuplicatesDialog onClose={onClose} />);
    await until(() => texts('section p').includes('No duplicates here.'));
    expect(texts('h3')).toEqual(['On this computer', 'In Google Drive']);
    expect(texts('section p').at(-1)).toBe('This reads every notebook file in your Drive folder, so it can take a while.');

    await click(button('Check my Drive folder'));
    act(() => report!(0, 4));
    expect(button('Checking… 1 of 4').disabled).toBe(true);
    await click(view.container.querySelector('.modal-backdrop')!);
    expect(closed).toBe(0);
    const older = Date.UTC(2024, 0, 2);
    const newer = Date.UTC(2025, 0, 2);
    await act(async () =>
      check.resolve([
        { copies: [copy('a', 'Diary', older), copy('b', 'Diary', newer), copy('c', 'Diary (1)', 0, true)] },
      ]),
    );
    const list = view.container.querySelectorAll('.drive-list')[0];
    expect(list.getAttribute('aria-label')).toBe('Duplicate notebooks in Google Drive');
    expect(texts('.drive-list label')).toEqual([
      'KeepDiary (1) · used by this computer',
      `Diary · saved ${new Date(newer).toLocaleDateString()}`,
      `Diary · saved ${new Date(older).toLocaleDateString()}`,
    ]);
    expect(
      [...list.querySelectorAll('input')].map((box) => [box.getAttribute('aria-label'), box.checked]),
    ).toEqual([
      ['Remove Drive copy of Diary', true],
      ['Remove Drive copy of Diary', true],
    ]);

    await click(button('Move 2 ticked to the Drive Trash…'));
    expect(texts('.drive-confirm p')).toEqual([
      "Move 2 ticked copies to Google Drive's Trash? Google keeps them there for about 30 days, and you can restore them from Drive's Trash. The notebooks marked Keep stay in Drive.",
    ]);
    await click(button('Yes, move to the Drive Trash'));
    expect(trashDriveFiles).toHaveBeenCalledWith(['b', 'a']);
    expect(texts('[role="status"]')).toEqual([
      "Moved 2 copies to Google Drive's Trash. Google keeps them there for about 30 days.",
    ]);
    expect(button('Check my Drive folder').disabled).toBe(false);
    expect(view.container.querySelector('.drive-list')).toBeNull();
  });

  it.each([
    ['no duplicates in Drive', () => Promise.resolve([]), 'No duplicates in Drive.', '.dim'],
    ['an unreadable folder', () => Promise.reject('Not connected to Google Drive.'), 'Not connected to Google Drive.', '.error-text'],
  ])('a check that finds %s says so', async (_case, found, line, selector) => {
    connectHere();
    vi.mocked(findLocalDuplicates).mockResolvedValue([]);
    vi.mocked(findDriveDuplicates).mockImplementation(found);
    show(<FindDuplicatesDialog onClose={onClose} />);
    await until(() => texts('section p').length);
    await click(button('Check my Drive folder'));
    expect(texts(selector)).toContain(line);
  });

  it('a failure to look shows its message', async () => {
    vi.mocked(findLocalDuplicates).mockRejectedValue(new Error(''));
    show(<FindDuplicatesDialog onClose={onClose} />);
    await until(() => texts('.error-text').length);
    expect(texts('.error-text')).toEqual(['Could not look at your notebooks.']);
    expect(texts('section p')).toEqual([]);
  });
});

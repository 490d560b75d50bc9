import { resetStore } from '../../test/fakeIndexedDb';
import { act } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { untilCommitted as until, useTestRoot } from '../../test/reactTestRoot';

// The home screen's side of Drive: its menu item and badges, and the run that
// deleting for good starts. The sync itself is a stand-in here.
vi.mock('../../drive/driveSync', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  syncDrive: vi.fn(),
}));

import { db } from '../../data/db';
import { createNotebook, setDeleteFromDrive, trashNotebook } from '../../data/notebooks';
import { DRIVE_KEYS } from '../../drive/constants';
import { driveSyncStats } from '../../drive/syncStats';
import { syncDrive } from '../../drive/driveSync';
import { AppProvider } from '../../platform/AppContext';
import { HomeScreen } from './HomeScreen';

const sync = vi.mocked(syncDrive);
const view = useTestRoot();

beforeEach(async () => {
  await resetStore();
  localStorage.clear();
  sync.mockReset();
  sync.mockResolvedValue(driveSyncStats());
});

async function showHome() {
  view.render(
    <AppProvider>
      <HomeScreen onOpen={() => undefined} />
    </AppProvider>,
  );
  await until(() => view.container.querySelector('.menu-btn'));
}

const menuButton = () => view.container.querySelector<HTMLButtonElement>('.menu-btn')!;
const fullBadge = (within: Element | null) => within?.querySelector('.menu-badge[title="Google Drive storage is full"]');
const item = (label: string) =>
  [...view.container.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find(
    (e) => e.querySelector('.home-menu-label')?.textContent?.startsWith(label),
  );
const buttonNamed = (text: string) =>
  [...view.container.querySelectorAll<HTMLButtonElement>('button')].filter((b) => b.textContent === text);
const setFull = (full: boolean) =>
  full ? localStorage.setItem(DRIVE_KEYS.storageFull, 'true') : localStorage.removeItem(DRIVE_KEYS.storageFull);

async function click(element: Element | undefined) {
  await act(async () => (element as HTMLElement).click());
}

describe('the home menu’s Drive item', () => {
  it('opens the Drive dialog; "!" badges follow the storage-full flag as read on toggling and on closing it', async () => {
    await showHome();
    expect(fullBadge(menuButton())).toBeNull();
    await click(menuButton());
    const drive = item('Google Drive backup…')!;
    expect(drive.querySelector('.home-menu-line')?.textContent).toBe(
      'Keep your notebooks safe online, and restore them on another computer',
    );
    expect(fullBadge(drive)).toBeNull();

    setFull(true);
    await click(menuButton());
    expect(fullBadge(menuButton())?.textContent).toBe('!');
    await click(menuButton());
    expect(fullBadge(item('Google Drive backup…')!)?.textContent).toBe('!');
    expect(item('Google Drive backup…')!.querySelector('.home-menu-label')?.textContent).toBe('Google Drive backup…!');

    await click(item('Google Drive backup…'));
    expect(view.container.querySelector('[role="menu"]')).toBeNull();
    expect(view.container.querySelector('[role="dialog"][aria-label="Google Drive"]')).not.toBeNull();
    setFull(false);
    expect(fullBadge(menuButton())).not.toBeNull();
    await click(buttonNamed('Close')[0]);
    expect(view.container.querySelector('[aria-label="Google Drive"]')).toBeNull();
    expect(fullBadge(menuButton())).toBeNull();
  });
});

describe('deleting for good', () => {
  async function openTrash() {
    await click(menuButton());
    await click(item('Trash'));
    await until(() => view.container.querySelector('.trash-row'));
  }

  async function confirm(ask: string) {
    await click(buttonNamed(ask)[0]);
    await click(view.container.querySelector('.danger-btn')!);
  }

  it.each([
    ['preference on, connected', 1, true, true],
    ['preference on, not connected', 0, true, false],
    ['preference off, connected', 0, false, true],
  ])('with the %s starts %i sync', async (_case, runs, on, connected) => {
    setDeleteFromDrive(on);
    if (connected) localStorage.setItem(DRIVE_KEYS.connected, 'true');
    const [a, b] = [await createNotebook('Trip', '', '', 'classic'), await createNotebook('Diary', '', '', 'classic')];
    await trashNotebook(a.id);
    await trashNotebook(b.id);
    // A failed background run shows nowhere here.
    sync.mockRejectedValue(new Error('Google Drive error (500).'));
    await showHome();
    await openTrash();

    await confirm('Delete forever');
    await until(() => view.container.querySelectorAll('.trash-row').length === 1);
    expect(await db.notebooks.count()).toBe(1);
    expect(sync).toHaveBeenCalledTimes(runs);
    if (runs) expect(sync).toHaveBeenLastCalledWith();

    await confirm('Empty Trash…');
    await until(() => view.container.querySelectorAll('.trash-row').length === 0);
    expect(await db.notebooks.count()).toBe(0);
    expect(sync).toHaveBeenCalledTimes(2 * runs);
    expect(view.container.querySelector('.top-banner')).toBeNull();
  });
});

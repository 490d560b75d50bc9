import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ElementHandle, Page } from 'puppeteer-core';
import { launchHost, waitFor, type Display, type HostSession } from '../support/host';
import { startDriveHostBed, stopDriveHostBed } from '../support/driveHostBed';
import type { SessionKeyring } from '../support/keyring';
import { addStoreNotebook, editStoreNotebook } from '../support/hostStore';
import { makeStandInBrowser, type StandInBrowser } from '../support/standInBrowser';
import type { FakeGoogle } from '../support/fakeServer/google';
import type { FakeFile } from '../support/fakeServer/googleState';

// The Drive dialogs and the root's timed sync in the real host: its IndexedDB,
// its keychain on a private gnome-keyring, sign-in through the stand-in
// browser, and the local fake of Drive.

const FIRST_TIMED_RUN_MS = 8_000;
const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const FULL_SENTENCE =
  "We couldn't sync your notebook because your Google Drive doesn't have enough available storage. Free up some space in Google Drive and try again.";

let display: Display;
let keyring: SessionKeyring;
let browser: StandInBrowser;
let fake: FakeGoogle;
let home: string;
let host: HostSession;
let page: Page;

beforeAll(async () => {
  ({ display, home, keyring, fake } = await startDriveHostBed());
  browser = makeStandInBrowser();
  host = await launchHost({
    home,
    display,
    env: { ...keyring.env, ...browser.env, PATH: browser.path, FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin },
  });
  page = host.page!;
  await hooksReady();
}, 180_000);

afterAll(async () => {
  await stopDriveHostBed({ display, home, keyring, fake }, host);
});

async function hooksReady() {
  await waitFor(() => page.evaluate(() => '__folioDrive' in window && '__folioStore' in window), 'the test hooks');
  await page.waitForSelector('.menu-btn');
}

/** No run in flight, not connected, no notebooks, nothing stored, an empty Drive. */
async function startAfresh() {
  await page.evaluate(async () => {
    const w = window as any;
    await w.__folioDrive.waitForDriveSync();
    await w.__folioDrive.disconnectDrive();
    await w.__folioStore.db.notebooks.clear();
    await w.__folioStore.db.pages.clear();
    localStorage.clear();
  });
  fake.state.files.clear();
  fake.state.quotaBytes = Number.POSITIVE_INFINITY;
  fake.faults.clear();
  browser.control({});
}

const addNotebook = (title: string, html?: string) => addStoreNotebook(page, title, html);
const editNotebook = (id: string, html: string) => editStoreNotebook(page, id, html);

function notebook(id: string): Promise<{ title: string; deletedAt?: number } | undefined> {
  return page.evaluate((nb) => (window as any).__folioStore.db.notebooks.get(nb), id);
}

function driveFiles(): FakeFile[] {
  const folder = [...fake.state.files.values()].find((file) => file.name === FOLDER_NAME && !file.trashed);
  return [...fake.state.files.values()].filter((file) => folder && file.parents.includes(folder.id));
}

const driveFileOf = (nbId: string) => driveFiles().find((file) => file.appProperties.nbId === nbId);

/**
 * The enabled button whose whole text is `text` in the topmost dialog (the
 * page when none is open), once there is one.
 */
async function button(text: string): Promise<ElementHandle<HTMLButtonElement>> {
  const handle = await page.waitForFunction(
    (t) => {
      const top = [...document.querySelectorAll('.modal-backdrop')].at(-1) ?? document;
      return [...top.querySelectorAll('button')].find((b) => b.textContent === t && !b.disabled);
    },
    { timeout: 60_000 },
    text,
  );
  return handle as ElementHandle<HTMLButtonElement>;
}

async function press(text: string) {
  await (await button(text)).click();
}

/** The texts of the elements matching `selector`, in document order. */
function texts(selector: string): Promise<string[]> {
  return page.$$eval(selector, (found) => found.map((e) => e.textContent ?? ''));
}

async function untilText(selector: string, text: string | RegExp) {
  await waitFor(
    async () => (await texts(selector)).some((t) => (typeof text === 'string' ? t === text : text.test(t))),
    `${String(text)} in ${selector}`,
    60_000,
  );
}

async function openDriveDialog() {
  await page.click('.menu-btn');
  const item = await page.waitForFunction(() =>
    [...document.querySelectorAll('[role="menuitem"]')].find((e) => e.textContent?.startsWith('Google Drive backup…')),
  );
  await (item as ElementHandle<HTMLElement>).click();
  await page.waitForSelector('[role="dialog"][aria-label="Google Drive"]');
}

describe('the root’s timed sync', () => {
  it('a connected app starts a run about 8 s after it starts', async () => {
    await startAfresh();
    const id = await addNotebook('Garden');
    const tokens = fake.state.issueTokens();
    await page.evaluate(
      (token) => (window as any).__folioDrive.storeDriveTokens(token),
      { ...tokens, expires: Date.now() + 3_500_000 },
    );
    const mark = fake.server.log.length;
    const started = Date.now();
    await page.reload();
    await hooksReady();
    const first = await waitFor(
      async () => fake.server.log.slice(mark).find((entry) => entry.path.startsWith('/drive/v3/')),
      'the first Drive request',
      60_000,
    );
    expect(first.at - started).toBeGreaterThanOrEqual(FIRST_TIMED_RUN_MS);
    await waitFor(async () => driveFileOf(id), 'the notebook in Drive', 60_000);
  }, 120_000);
});

describe('the Drive dialog from the home menu', () => {
  let trip: string;

  it('connects and syncs', async () => {
    await startAfresh();
    trip = await addNotebook('Trip');
    await openDriveDialog();
    expect(await texts('.modal > p')).toEqual([
      'Connect your Google account to keep a copy of your notebooks in your own Drive. The app can only see the folder it creates, nothing else in your Drive.',
    ]);
    await press('Connect Google Drive');
    await untilText('.modal > p', 'Synced. 0 notebooks brought from Drive, 1 backed up.');
    expect(driveFileOf(trip)?.trashed).toBe(false);
    const lines = await texts('.modal > p');
    expect(lines[0]).toMatch(/^Connected\. Your notebooks are backed up/);
    expect(lines[1]).toMatch(/^Last synced .+\.$/);
    expect(await texts('.modal-actions button')).toEqual([
      'Close',
      'Bring back from Drive…',
      'Find duplicates…',
      'Disconnect',
      'Sync now',
    ]);
  }, 120_000);

  it('brings back a notebook deleted here for good, under its own id', async () => {
    await page.evaluate((id) => (window as any).__folioStore.deleteNotebookForever(id), trip);
    expect(await notebook(trip)).toBeUndefined();
    await press('Bring back from Drive…');
    await untilText('.drive-list li', /^Trip · saved /);
    await press('Bring back everything (1)');
    await untilText('.modal > p', 'Brought back 1 notebook from Drive.');
    expect((await notebook(trip))?.title).toBe('Trip');
  }, 120_000);

  it('a full Drive shows its block and "Retry Sync", the menu badge after closing, and a retry that succeeds', async () => {
    fake.state.quotaBytes = 0;
    await editNotebook(trip, '<p>Trip, longer now</p>');
    await press('Sync now');
    await page.waitForSelector('[role="alert"]');
    expect(await texts('[role="alert"] p')).toEqual([
      'Google Drive storage is full',
      FULL_SENTENCE,
      'Your notebooks are safe on this computer and have not been changed.',
    ]);
    expect(await texts('.modal > .error-text')).toEqual([]);
    await button('Retry Sync');

    await press('Close');
    await page.waitForSelector('.menu-btn .menu-badge[title="Google Drive storage is full"]');
    await openDriveDialog();
    await page.waitForSelector('[role="alert"]');
    fake.state.quotaBytes = Number.POSITIVE_INFINITY;
    await press('Retry Sync');
    await untilText('.modal > p', 'Synced. 0 notebooks brought from Drive, 1 backed up.');
    expect(await page.$('[role="alert"]')).toBeNull();
    await button('Sync now');
  }, 120_000);

  it('finds "Diary (1)" as a copy of "Diary" and moves it to the Trash', async () => {
    const diary = await addNotebook('Diary', '<p>Dear diary</p>');
    const copy = await addNotebook('Diary', '<p>Dear diary</p>');
    expect((await notebook(copy))?.title).toBe('Diary (1)');
    await press('Find duplicates…');
    await page.waitForSelector('[aria-label="Duplicate notebooks on this computer"]');
    expect(await texts('[aria-label="Duplicate notebooks on this computer"] label')).toEqual([
      'KeepDiary · 1 page',
      'Diary (1) · 1 page',
    ]);
    expect(
      await page.$eval('[aria-label="Remove Diary (1)"]', (box) => (box as HTMLInputElement).checked),
    ).toBe(true);
    await press('Move 1 ticked to the Trash…');
    await press('Yes, move to the Trash');
    await untilText('[role="status"]', 'Moved 1 notebook to the Trash. You can restore them from Menu → Trash.');
    expect((await notebook(copy))?.deletedAt).toEqual(expect.any(Number));
    expect((await notebook(diary))?.deletedAt).toBeUndefined();
    await press('Close');
  }, 120_000);

  it('with "Also delete it from Drive" chosen, "Delete forever" takes the Drive copy at once', async () => {
    const alsoDelete = await page.waitForFunction(() =>
      [...document.querySelectorAll('label')].find((l) => l.textContent === ' Also delete it from Drive'),
    );
    await (alsoDelete as ElementHandle<HTMLElement>).click();
    await press('Yes, also delete from Drive');
    await press('Close');
    await page.waitForSelector('[aria-label="Google Drive"]', { hidden: true });

    await page.evaluate((id) => (window as any).__folioStore.trashNotebook(id), trip);
    await page.click('.menu-btn');
    await (
      (await page.waitForFunction(() =>
        [...document.querySelectorAll('[role="menuitem"]')].find((e) => e.textContent?.startsWith('Trash')),
      )) as ElementHandle<HTMLElement>
    ).click();
    await page.waitForSelector('.trash-row');
    expect(await texts('.trash-row strong')).toContain('Trip');
    await page.evaluate(() => {
      const row = [...document.querySelectorAll('.trash-row')].find((r) => r.querySelector('strong')?.textContent === 'Trip')!;
      [...row.querySelectorAll('button')].find((b) => b.textContent === 'Delete forever')!.click();
    });
    await (await page.waitForSelector('.trash-row .danger-btn'))!.click();
    await waitFor(async () => driveFileOf(trip)?.trashed, 'the Drive copy in the Drive trash', 60_000);
    expect(await notebook(trip)).toBeUndefined();
    await page.click('.panel [aria-label="Close"]');
  }, 120_000);

  it('"Disconnect" says so at once and revokes the sign-in', async () => {
    const revoked = () => [...fake.state.refreshTokens.values()].filter((t) => t.revoked).length;
    const before = revoked();
    await openDriveDialog();
    await press('Disconnect');
    await untilText('.modal > p', 'Disconnected. Copies already in Drive are kept.');
    expect(await texts('.modal-actions button')).toEqual(['Close', 'Connect Google Drive']);
    await waitFor(async () => revoked() > before, 'the revocation', 30_000);
    expect(await page.evaluate(() => localStorage.getItem('fv:drive:connected'))).toBeNull();
  }, 120_000);
});

import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { callDrive, openDrivePage, signInPage, type DriveOutcome } from '../support/drivePage';
import { startFakeGoogle, type FakeGoogle } from '../support/fakeServer/google';
import { DRIVE_SYNC_FIRST_MS } from '../../web/drive/constants';

// The Drive requests of the test build (its made-up client), in the engine,
// against the local fake of the provider and Drive. The keychain commands are answered by a
// stand-in transport in the page (drivePage.ts); the host end-to-end tests use the real one.

const LIMIT = 209715200;
const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const FOLDER = 'application/vnd.google-apps.folder';
const RECONNECT = 'Google Drive access expired. Please reconnect.';
const INTERRUPTED = 'The connection to Google Drive was interrupted. Check your internet connection and try again.';

let browser: Browser;
let fake: FakeGoogle;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  fake = await startFakeGoogle();
});
afterAll(async () => {
  await browser?.close();
  await fake?.server.close();
});

async function openDrive(withHost: boolean): Promise<Page> {
  return openDrivePage(browser, fake, withHost);
}

function signIn(expires?: number): Promise<{ access: string; refresh: string }> {
  return signInPage(page, fake, expires);
}

function drive<T = unknown>(name: string, ...args: unknown[]): Promise<DriveOutcome<T>> {
  return callDrive<T>(page, name, ...args);
}

beforeEach(async () => {
  fake.state.files.clear();
  fake.state.quotaBytes = Number.POSITIVE_INFINITY;
  fake.state.pageSizeCap = 1000;
  fake.faults.clear();
  page = await openDrive(true);
});
afterEach(() => page?.close());

describe('Drive in a plain browser', () => {
  it('refuses to sign in and keeps no token anywhere', async () => {
    await page.close();
    page = await openDrive(false);
    expect(await drive('connectDrive')).toEqual({
      failed: 'Error',
      message: 'Google Drive backup is available in the desktop app.',
    });
    expect(await drive('getAccessToken')).toEqual({ failed: 'string', message: 'The desktop host is not available.' });
    expect(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('fv:drive:')))).toEqual([]);
  });
});

describe('Drive requests', () => {
  it('lists a folder answered in three pages, in order, with the page tokens encoded', async () => {
    await signIn();
    const folder = fake.state.addFolder(FOLDER_NAME);
    const names = ['a', 'b', 'c', 'd', 'e'];
    for (const name of names) {
      fake.state.addFile({ name: `${name}.diary`, parents: [folder.id], appProperties: { nbId: name } });
    }
    fake.state.addFile({ name: 'gone.diary', parents: [folder.id], trashed: true });
    fake.state.addFile({ name: 'elsewhere.diary', parents: ['other'] });
    fake.state.pageSizeCap = 2;
    const start = fake.server.log.length;
    const files = (await drive('listDriveFolder', folder.id)) as { name: string; appProperties: object }[];
    expect(files.map((file) => file.name)).toEqual(names.map((name) => `${name}.diary`));
    expect(files[0].appProperties).toEqual({ nbId: 'a' });
    const listings = fake.server.log.slice(start).filter((entry) => entry.method === 'GET');
    expect(listings).toHaveLength(3);
    expect(listings[1].path).toContain('&pageToken=~%2B%2F');
  });

  it.each([
    ['uses the oldest of two folders of the current name, moving in what the other holds', [FOLDER_NAME, FOLDER_NAME], 0, FOLDER_NAME],
    ['renames a legacy folder and uses it', ['Folioverse-Backups-belvorin-7f3a9c1e'], 0, FOLDER_NAME],
    ['prefers the current name to a legacy one', ['Folioverse-Backups-belvorin-7f3a9c1e', FOLDER_NAME], 1, FOLDER_NAME],
    ['creates the folder when there is none', [], -1, FOLDER_NAME],
  ])('the folder: %s', async (_name, existing, expected, finalName) => {
    await signIn();
    const made = existing.map((name) => fake.state.addFolder(name));
    const inEach = made.map((folder) => fake.state.addFile({ name: 'a.diary', parents: [folder.id] }));
    fake.state.addFile({ name: FOLDER_NAME, trashed: true, mimeType: FOLDER });
    const id = (await drive('ensureDriveFolder')) as string;
    if (expected >= 0) expect(id).toBe(made[expected].id);
    const folder = fake.state.files.get(id)!;
    expect([folder.name, folder.mimeType, folder.trashed]).toEqual([finalName, FOLDER, false]);
    expect([...fake.state.files.values()].filter((file) => !file.trashed && file.name === FOLDER_NAME)).toHaveLength(1);
    // Files of another folder of the current name are moved in; a legacy folder is left alone.
    const moved = made.flatMap((other, i) => (other.name === FOLDER_NAME ? [inEach[i]] : []));
    for (const file of moved) expect(file.parents).toEqual([id]);
  });

  it.each([
    ['exactly the limit, declared', LIMIT, true, { blobSize: LIMIT, text: '' }],
    ['one byte more, declared', LIMIT + 1, true, { failed: 'Error', message: 'A file in Drive is too large to restore.' }],
    ['one byte more, undeclared', LIMIT + 1, false, { failed: 'Error', message: 'A file in Drive is too large to restore.' }],
  ])('downloads: %s', async (_name, size, declareLength, expected) => {
    await signIn();
    const file = fake.state.addFile({ name: 'big.diary', generated: { size, declareLength } });
    expect(await drive('downloadDriveFile', file.id)).toEqual(expected);
  });

  it('uploads a new file with its parent and replaces it keeping every version', async () => {
    await signIn();
    const metadata = { name: 'Trip.diary', appProperties: { nbId: 'n1', stamp: '10', title: 'Trip' } };
    const id = (await page.evaluate(
      async ([meta]) => (window as any).__folioDrive.uploadDriveFile(new Blob(['first']), { ...meta, parents: ['p1'] }),
      [metadata],
    )) as string;
    const again = await page.evaluate(
      async ([meta, fileId]) =>
        (window as any).__folioDrive.uploadDriveFile(new Blob(['second ✓']), { ...meta, appProperties: { ...meta.appProperties, stamp: '11' } }, fileId),
      [metadata, id] as const,
    );
    expect(again).toBe(id);
    const file = fake.state.files.get(id)!;
    expect(file.parents).toEqual(['p1']);
    expect(file.appProperties.stamp).toBe('11');
    expect(file.versions.map((bytes) => bytes.toString('utf8'))).toEqual(['first', 'second ✓']);
    expect(await drive('downloadDriveFile', id)).toEqual({ blobSize: Buffer.byteLength('second ✓'), text: 'second ✓' });
  });

  it('uploads a notebook with a 40-character CJK title', async () => {
    await signIn();
    const title = '春夏秋冬'.repeat(10);
    const id = (await page.evaluate(
      async (t) =>
        (window as any).__folioDrive.uploadDriveFile(new Blob(['{}']), {
          name: (window as any).__folioDrive.driveFileName(t),
          appProperties: { nbId: 'n-cjk', stamp: '5', title: t },
          parents: ['p'],
        }),
      title,
    )) as string;
    const file = fake.state.files.get(id)!;
    expect(file.name).toBe(`${title}.diary`);
    expect(file.appProperties.title).toBe(title.slice(0, 39));
  });

  it('a full Drive refuses with DriveStorageFullError', async () => {
    await signIn();
    fake.state.quotaBytes = 16;
    const failure = await page.evaluate(async () => {
      const error = await (window as any).__folioDrive
        .uploadDriveFile(new Blob(['x'.repeat(100)]), { name: 'a.diary', appProperties: { nbId: 'a', stamp: '1', title: 'a' } })
        .catch((e: Error) => e);
      return { name: error.name, message: error.message, isFull: error instanceof (window as any).__folioDrive.DriveStorageFullError };
    });
    expect(failure).toEqual({
      name: 'DriveStorageFullError',
      message:
        "We couldn't sync your notebook because your Google Drive doesn't have enough available storage. Free up some space in Google Drive and try again.",
      isFull: true,
    });
    expect(fake.state.files.size).toBe(0);
  });

  it.each([
    ['a revoked access', () => fake.state.revokeAll(), 'Token has been expired or revoked.'],
    ['a Drive 401 again after the renewal', () => fake.faults.add({ kind: 401, path: '/drive/', times: 2 }), RECONNECT],
    ['a 503', () => fake.faults.add({ kind: 503, path: '/drive/' }), 'Google Drive error (503).'],
  ])('the listing fails with the sentence of %s', async (_name, breakIt, message) => {
    await signIn(Date.now() - 1);
    breakIt();
    expect(await drive('listDriveFolder', 'f')).toEqual({ failed: 'Error', message });
  });

  it.each([
    ['renews the token once and repeats the request', () => fake.state.expireAccessTokens(), 'listed'],
    ['asks to reconnect when the renewal is refused', () => fake.state.revokeAll(), RECONNECT],
  ])('a Drive 401 %s', async (_name, breakIt, outcome) => {
    const { refresh } = await signIn();
    const folder = fake.state.addFolder(FOLDER_NAME);
    fake.state.addFile({ name: 'a.diary', parents: [folder.id] });
    breakIt();
    const renewals = fake.state.tokenRequests.length;
    const listed = await drive<{ name: string }[]>('listDriveFolder', folder.id);
    expect(Array.isArray(listed) ? 'listed' : (listed as { message: string }).message).toBe(outcome);
    if (Array.isArray(listed)) expect(listed.map((file) => file.name)).toEqual(['a.diary']);
    expect(fake.state.tokenRequests.slice(renewals)).toEqual([
      expect.objectContaining({ grant_type: 'refresh_token', refresh_token: refresh }),
    ]);
  });

  it('renews an expired token and keeps the refresh token', async () => {
    const { refresh } = await signIn(Date.now() - 1);
    const folder = fake.state.addFolder(FOLDER_NAME);
    expect(await drive('ensureDriveFolder')).toBe(folder.id);
    const stored = JSON.parse(await page.evaluate(() => (window as any).__testSecrets.get('google-drive-token')));
    expect(stored.refresh).toBe(refresh);
    expect(stored.expires).toBeGreaterThan(Date.now() + 3_000_000);
    expect(fake.state.tokenRequests.at(-1)).toMatchObject({ grant_type: 'refresh_token', refresh_token: refresh });
  });

  it.each(['hang', 'stall'] as const)('a %s answer times out in the engine', async (kind) => {
    await signIn();
    const file = fake.state.addFile({ name: 'a.diary' }, Buffer.from('x'.repeat(4000)));
    fake.faults.add({ kind, path: `/drive/v3/files/${file.id}` });
    await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ transferTimeout: 1500 }));
    expect(await drive('downloadDriveFile', file.id)).toEqual({
      failed: 'Error',
      message: 'Google Drive did not answer in time. Check your internet connection and try again.',
    });
    fake.faults.add({ kind, path: '/drive/v3/files?' });
    await page.evaluate(() => (window as any).__folioDrive.overrideDriveSettings({ requestTimeout: 1500 }));
    expect(await drive('listDriveFolder', 'f')).toEqual({
      failed: 'Error',
      message: 'Google Drive did not answer in time. Check your internet connection and try again.',
    });
  });

  it.each([
    ['drop-before', false, 'Failed to fetch'],
    ['drop-after', true, 'Failed to fetch'],
    ['truncate', true, INTERRUPTED],
  ] as const)('a %s answer fails with its sentence', async (kind, applied, message) => {
    await signIn();
    // The engine sends a request again when a reused connection closes
    // without an answer: every try fails here.
    fake.faults.add({ kind, path: '/upload/', times: 5 });
    const failure = await page.evaluate(async () => {
      const error = await (window as any).__folioDrive
        .uploadDriveFile(new Blob(['abc']), { name: 'a.diary', appProperties: { nbId: 'a', stamp: '1', title: 'a' } })
        .then(() => null, (e: Error) => e);
      return error && { name: error.name, message: error.message };
    });
    expect(failure).toEqual({ name: kind === 'truncate' ? 'Error' : 'TypeError', message });
    expect(fake.state.files.size > 0).toBe(applied);
  });

  it('under seeded random faults every listing is whole or fails with a known sentence, and a seed replays', async () => {
    // The desktop app syncs shortly after its start once connected, and a
    // renewal after a drawn 401 connects it: that sync, begun in the middle
    // of the listings, would draw faults in an order of its own. Its moment
    // is passed first, while the page is not connected.
    await page.close();
    page = await openDrivePage(browser, fake, true, 0);
    await page.clock.fastForward(DRIVE_SYNC_FIRST_MS);
    await signIn();
    const folder = fake.state.addFolder(FOLDER_NAME);
    for (const name of ['a', 'b', 'c', 'd', 'e']) fake.state.addFile({ name, parents: [folder.id] });
    fake.state.pageSizeCap = 2;
    const run = async () => {
      fake.faults.clear();
      fake.faults.randomly(7, 0.3, [500, 503, 401, 'truncate'], { path: '/drive/' });
      const outcomes: string[] = [];
      for (let i = 0; i < 12; i++) {
        const listed = await drive<{ name: string }[]>('listDriveFolder', folder.id);
        outcomes.push(Array.isArray(listed) ? listed.map((file) => file.name).join('') : (listed as { message: string }).message);
      }
      return outcomes;
    };
    const first = await run();
    const known = [
      'abcde',
      'Google Drive error (500).',
      'Google Drive error (503).',
      RECONNECT,
      INTERRUPTED,
    ];
    expect(first.filter((outcome) => !known.includes(outcome))).toEqual([]);
    expect(first).toContain('abcde');
    expect(first.some((outcome) => outcome !== 'abcde')).toBe(true);
    expect(await run()).toEqual(first);
  });
});

describe('the Drive dialog', () => {
  it('shows the host’s own sentence when the keychain fails', async () => {
    await signIn();
    const sentence = 'Could not read the system keychain: The name is not activatable';
    await page.evaluate((text) => {
      localStorage.setItem('fv:drive:connected', 'true');
      Object.assign(window, { __testKeychainFailure: text });
    }, sentence);
    await page.click('.menu-btn');
    await page.getByRole('menuitem', { name: /^Google Drive backup…/ }).click();
    await page.getByRole('button', { name: 'Sync now', exact: true }).click();
    await expect.poll(() => page.locator('.modal > .error-text').allTextContents()).toEqual([sentence]);
  });
});

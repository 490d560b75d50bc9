import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { launchHost, waitFor, type Display, type HostSession } from '../support/host';
import { startDriveHostBed, stopDriveHostBed } from '../support/driveHostBed';
import type { SessionKeyring } from '../support/keyring';
import { makeStandInBrowser, type StandInBrowser } from '../support/standInBrowser';
import { startFakeGoogle, type FakeGoogle } from '../support/fakeServer/google';

// Sign-in and Drive requests in the real host: its keychain commands on a
// private gnome-keyring, its loopback listener, the system opener running a
// stand-in browser, and the local fake of the provider and Drive.

const TIMEOUT_SENTENCE = 'Sign-in took too long. Please try again.';
const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const LIMIT = 209715200;
// Test builds may shorten the listener's 300 s deadline.
const DEADLINE_MS = 20_000;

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
  const env: Record<string, string> = {
    ...keyring.env,
    ...browser.env,
    PATH: browser.path,
    FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin,
    FOLIO_TEST_OAUTH_DEADLINE_MS: String(DEADLINE_MS),
  };
  host = await launchHost({ home, display, env });
  // The opener's test log replaces the launch; the stand-in must run.
  expect(process.env.FOLIO_TEST_OPENER_LOG).toBeUndefined();
  page = host.page!;
  await waitFor(() => page.evaluate(() => '__folioDrive' in window), 'the Drive test hook');
}, 180_000);

afterAll(async () => {
  await stopDriveHostBed({ display, home, keyring, fake }, host);
});

beforeEach(async () => {
  fake.state.consent = 'approve';
  fake.state.files.clear();
  fake.state.quotaBytes = Number.POSITIVE_INFINITY;
  fake.state.pageSizeCap = 1000;
  fake.faults.clear();
  browser.control({});
  await page.evaluate(() => (window as any).__folioDrive.disconnectDrive());
});

/**
 * The build's client and the services at `target` (the host was given the
 * main fake's address at launch).
 */
async function pointAt(target: FakeGoogle) {
  await page.evaluate(
    (origin) =>
      (window as any).__folioDrive.overrideDriveSettings({ authOrigin: origin, tokenOrigin: origin, apiOrigin: origin }),
    target.server.origin,
  );
}

/** Runs one `__folioDrive` function in the page: {ok} or {failed: message}. */
function drive(name: string, ...args: unknown[]): Promise<{ ok?: unknown; failed?: string }> {
  return page.evaluate(
    async (fn, list) => {
      try {
        const value = await (window as any).__folioDrive[fn](...list);
        return { ok: value instanceof Blob ? { size: value.size } : (value ?? null) };
      } catch (error) {
        return { failed: typeof error === 'string' ? error : (error as Error).message };
      }
    },
    name,
    args,
  );
}

async function storedToken(): Promise<{ access: string; refresh: string; expires: number } | null> {
  const text = await page.evaluate(() =>
    (window as any).__folioTest.host.invoke('secret_get', { name: 'google-drive-token' }),
  );
  return text === null ? null : JSON.parse(text as string);
}

function connectedFlag(): Promise<string | null> {
  return page.evaluate(() => localStorage.getItem('fv:drive:connected'));
}

async function signIn() {
  expect(await drive('connectDrive')).toEqual({ ok: null });
}

describe('sign-in through the system browser', () => {
  it('an approved sign-in stores the tokens in the keychain and sets the flag', async () => {
    const before = browser.steps().length;
    await signIn();
    const token = await storedToken();
    expect(token).toMatchObject({ access: expect.stringMatching(/^ya29\./), refresh: expect.stringMatching(/^r-/) });
    expect(token!.expires).toBeGreaterThan(Date.now() + 3_000_000);
    expect(fake.state.refreshTokens.get(token!.refresh)).toEqual({ revoked: false });
    expect(await connectedFlag()).toBe('true');
    expect(await drive('isDriveConnected')).toEqual({ ok: true });

    const steps = browser.steps().slice(before);
    expect(String(steps[0].opened)).toMatch(new RegExp(`^${fake.server.origin}/o/oauth2/v2/auth\\?client_id=`));
    expect(steps[1]).toMatchObject({ consent: 302 });
    expect(String(steps[2].answer)).toMatch(/^HTTP\/1\.1 200 OK\r\n[\s\S]*Return to Quillhaven: Folioverse/);
    expect(fake.state.tokenRequests.at(-1)).toMatchObject({ grant_type: 'authorization_code' });
  });

  it('a request line that arrives in two packets still signs in', async () => {
    browser.control({ split: true });
    await signIn();
    expect(await connectedFlag()).toBe('true');
  });

  it.each([
    ['deny', 'Google sign-in was cancelled.'],
    ['wrong-state', 'Google sign-in could not be verified. Please try again.'],
  ] as const)('%s stores nothing', async (consent, sentence) => {
    fake.state.consent = consent;
    const exchanges = fake.state.tokenRequests.length;
    expect(await drive('connectDrive')).toEqual({ failed: sentence });
    expect(await storedToken()).toBeNull();
    expect(await connectedFlag()).toBeNull();
    expect(fake.state.tokenRequests.length).toBe(exchanges);
  });

  it(
    'a browser that never comes back ends with the time-out sentence',
    async () => {
      fake.state.consent = 'never';
      const started = Date.now();
      expect(await drive('connectDrive')).toEqual({ failed: TIMEOUT_SENTENCE });
      expect(Date.now() - started).toBeGreaterThanOrEqual(DEADLINE_MS - 1000);
      expect(await storedToken()).toBeNull();
    },
    DEADLINE_MS + 60_000,
  );
});

describe('tokens', () => {
  async function expireStoredToken() {
    const token = await storedToken();
    await page.evaluate((t) => (window as any).__folioDrive.storeDriveTokens({ ...t, expires: 0 }), token);
    return token!;
  }

  it('a renewal keeps the refresh token', async () => {
    await signIn();
    const before = await expireStoredToken();
    fake.state.addFolder(FOLDER_NAME);
    expect((await drive('ensureDriveFolder')).ok).toEqual(expect.any(String));
    const after = await storedToken();
    expect(after!.refresh).toBe(before.refresh);
    expect(after!.access).not.toBe(before.access);
  });

  it('a revoked access gives the provider’s text', async () => {
    await signIn();
    await expireStoredToken();
    fake.state.revokeAll();
    expect(await drive('listDriveFolder', 'f')).toEqual({ failed: 'Token has been expired or revoked.' });
    expect(await connectedFlag()).toBe('true');
  });

  it('a Drive 401 again after the token was renewed asks to reconnect', async () => {
    await signIn();
    fake.faults.add({ kind: 401, path: '/drive/v3/', times: 2 });
    expect(await drive('listDriveFolder', 'f')).toEqual({ failed: 'Google Drive access expired. Please reconnect.' });
  });

  it('disconnecting with the provider unreachable still forgets the connection', async () => {
    const other = await startFakeGoogle();
    try {
      await pointAt(other);
      await signIn();
      await page.evaluate(() =>
        (window as any).__folioStore.db.bookkeeping.put({ key: 'drive:state', value: { folderId: 'f' } }),
      );
      await other.server.close();
      expect(await drive('disconnectDrive')).toEqual({ ok: null });
      expect(await storedToken()).toBeNull();
      expect(await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('fv:drive:')))).toEqual(
        [],
      );
      expect(await page.evaluate(() => (window as any).__folioStore.db.bookkeeping.get('drive:state'))).toBeUndefined();
    } finally {
      await pointAt(fake);
    }
  });

  it('a renewal answered after a disconnect stores nothing', async () => {
    await signIn();
    await expireStoredToken();
    let release!: () => void;
    fake.faults.add({ kind: 'delay', path: '/token', until: new Promise<void>((resolve) => (release = resolve)) });
    const requests = fake.server.log.length;
    await page.evaluate(() => {
      (window as any).__lateRenewal = (window as any).__folioDrive.getAccessToken().then(
        () => 'stored',
        (error: Error) => error.message,
      );
    });
    await waitFor(async () => fake.server.log.slice(requests).some((entry) => entry.path === '/token'), 'the renewal');
    expect(await drive('disconnectDrive')).toEqual({ ok: null });
    release();
    expect(await page.evaluate(() => (window as any).__lateRenewal)).toBe('Not connected to Google Drive.');
    expect(await storedToken()).toBeNull();
    expect(await connectedFlag()).toBeNull();
  });
});

describe('Drive requests in the host’s engine', () => {
  beforeEach(signIn);

  it('lists a folder answered in three pages', async () => {
    const folder = fake.state.addFolder(FOLDER_NAME);
    for (const name of ['a', 'b', 'c', 'd', 'e']) fake.state.addFile({ name: `${name}.diary`, parents: [folder.id] });
    fake.state.pageSizeCap = 2;
    const { ok } = await drive('listDriveFolder', folder.id);
    expect((ok as { name: string }[]).map((file) => file.name)).toEqual(['a', 'b', 'c', 'd', 'e'].map((n) => `${n}.diary`));
  });

  it('follows the folder rules', async () => {
    const legacy = fake.state.addFolder('Folioverse-Backups-belvorin-7f3a9c1e');
    expect(await drive('ensureDriveFolder')).toEqual({ ok: legacy.id });
    expect(legacy.name).toBe(FOLDER_NAME);
    fake.state.files.clear();
    const { ok: created } = await drive('ensureDriveFolder');
    expect(fake.state.files.get(created as string)?.name).toBe(FOLDER_NAME);
    const newer = fake.state.addFolder(FOLDER_NAME);
    expect(await drive('ensureDriveFolder')).toEqual({ ok: created });
    expect(newer.id).not.toBe(created);
  });

  it.each([
    [LIMIT, { ok: { size: LIMIT } }],
    [LIMIT + 1, { failed: 'A file in Drive is too large to restore.' }],
  ])('a download of %i bytes', async (size, expected) => {
    const file = fake.state.addFile({ name: 'big.diary', generated: { size, declareLength: false } });
    expect(await drive('downloadDriveFile', file.id)).toEqual(expected);
  });

  it('uploads a notebook with a 40-character CJK title', async () => {
    const title = '春夏秋冬'.repeat(10);
    const id = await page.evaluate(
      (t) =>
        (window as any).__folioDrive.uploadDriveFile(new Blob(['{}']), {
          name: (window as any).__folioDrive.driveFileName(t),
          appProperties: { nbId: 'n-cjk', stamp: '5', title: t },
          parents: ['p'],
        }),
      title,
    );
    expect(fake.state.files.get(id as string)).toMatchObject({ name: `${title}.diary`, appProperties: { title: title.slice(0, 39) } });
  });

  it('a full Drive refuses with DriveStorageFullError', async () => {
    fake.state.quotaBytes = 10;
    const failure = await page.evaluate(async () => {
      const error = await (window as any).__folioDrive
        .uploadDriveFile(new Blob(['x'.repeat(64)]), { name: 'a.diary', appProperties: { nbId: 'a', stamp: '1', title: 'a' } })
        .catch((e: Error) => e);
      return [error.name, error instanceof (window as any).__folioDrive.DriveStorageFullError];
    });
    expect(failure).toEqual(['DriveStorageFullError', true]);
  });
});

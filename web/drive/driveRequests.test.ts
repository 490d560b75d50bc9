import { resetStore } from '../test/fakeIndexedDb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The keychain and the host event bus, in memory.
const host = vi.hoisted(() => ({
  secrets: new Map<string, string>(),
  listeners: new Map<number, (event: { payload: unknown }) => void>(),
  unlistened: 0,
  calls: [] as string[],
  fail: {} as Record<string, string>,
  onListen: null as null | (() => void),
}));

vi.mock('../platform/host', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../platform/host')>();
  let next = 1;
  return {
    ...actual,
    isDesktop: true,
    invoke: async (name: string, args: Record<string, string>) => {
      host.calls.push(name);
      if (host.fail[name]) throw host.fail[name];
      if (name === 'secret_get') return host.secrets.get(args.name) ?? null;
      if (name === 'secret_set') return void host.secrets.set(args.name, args.value);
      if (name === 'secret_delete') return void host.secrets.delete(args.name);
      if (name === 'oauth_listen') {
        host.onListen?.();
        return 43210;
      }
      throw `Command ${name} not found`;
    },
    listen: async (_event: string, handler: (event: { payload: unknown }) => void) => {
      const id = next++;
      host.listeners.set(id, handler);
      return () => {
        host.unlistened += 1;
        host.listeners.delete(id);
      };
    },
  };
});
vi.mock('../platform/shellServices', () => ({ openUrl: vi.fn(async () => undefined) }));

import { readBookkeeping, writeBookkeeping } from '../data/bookkeeping';
import { openUrl } from '../platform/shellServices';
import { DriveStorageFullError, driveApi } from './driveApi';
import {
  connectDrive,
  disconnectDrive,
  driveAuthorizationUrl,
  driveGeneration,
  getAccessToken,
  isDriveConnected,
  readRedirect,
} from './driveAuth';
import { driveFetch } from './driveFetch';
import { overrideDriveSettings } from './driveSettings';

const TIMEOUT = 'Google Drive did not answer in time. Check your internet connection and try again.';
const ORIGIN = 'http://127.0.0.1:9';
const INTERRUPTED = 'The connection to Google Drive was interrupted. Check your internet connection and try again.';

type Answer = (url: string, init: RequestInit) => Response | Promise<Response>;
let answer: Answer;
const requests: { url: string; init: RequestInit }[] = [];

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

function storeToken(expires = Date.now() + 3_600_000, refresh = 'r1') {
  host.secrets.set('google-drive-token', JSON.stringify({ access: 'a1', refresh, expires }));
}

/** A body that sends `first`, then stalls until the request is aborted. */
function stallingBody(signal: AbortSignal, first?: string): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      if (first) controller.enqueue(new TextEncoder().encode(first));
      signal.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
    },
  });
}

/**
 * A body that sends `first`, then fails as one does when the connection
 * closes in the middle of the answer.
 */
function cutOffBody(first: string): ReadableStream<Uint8Array> {
  let sent = false;
  return new ReadableStream({
    pull(controller) {
      if (sent) {
        controller.error(new TypeError('network error'));
        return;
      }
      sent = true;
      controller.enqueue(new TextEncoder().encode(first));
    },
  });
}

function hangUntilAborted(signal: AbortSignal): Promise<Response> {
  return new Promise((_, reject) =>
    signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
  );
}

beforeEach(() => {
  host.secrets.clear();
  host.listeners.clear();
  host.unlistened = 0;
  host.calls.length = 0;
  host.fail = {};
  host.onListen = null;
  requests.length = 0;
  localStorage.clear();
  overrideDriveSettings({
    clientId: 'test-client.apps.example',
    clientSecret: 'test-secret',
    authOrigin: ORIGIN,
    tokenOrigin: ORIGIN,
    apiOrigin: ORIGIN,
    requestTimeout: 120000,
    transferTimeout: 600000,
  });
  answer = () => json(200, {});
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    requests.push({ url, init });
    return answer(url, init);
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('driveApi error texts', () => {
  it.each<[string, number, string | null, string]>([
    ['401', 401, '{"error":{"code":401}}', 'Google Drive access expired. Please reconnect.'],
    [
      '403 with the quota reason',
      403,
      '{"error":{"errors":[{"reason":"rateLimitExceeded"},{"reason":"storageQuotaExceeded"}]}}',
      "We couldn't sync your notebook because your Google Drive doesn't have enough available storage. Free up some space in Google Drive and try again.",
    ],
    ['403 for another reason', 403, '{"error":{"errors":[{"reason":"forbidden"}]}}', 'Google Drive error (403).'],
    ['403 whose body is not JSON', 403, '<html>Forbidden</html>', 'Google Drive error (403).'],
    ['403 without a body', 403, null, 'Google Drive error (403).'],
    ['500', 500, '{"error":{"code":500}}', 'Google Drive error (500).'],
    ['503', 503, 'Service Unavailable', 'Google Drive error (503).'],
  ])('%s', async (_name, status, body, message) => {
    storeToken();
    answer = () => new Response(body, { status });
    const failure = await driveApi('/files').catch((error: Error) => error);
    expect((failure as Error).message).toBe(message);
    expect(failure instanceof DriveStorageFullError).toBe(message.startsWith('We couldn'));
    if (failure instanceof DriveStorageFullError) expect(failure.name).toBe('DriveStorageFullError');
  });

  it('sends the bearer token before the caller’s headers, to base + path', async () => {
    storeToken();
    await driveApi('/files?fields=id', { headers: { 'Content-Type': 'application/json' } });
    const { url, init } = requests[0];
    expect(url).toBe(`${ORIGIN}/drive/v3/files?fields=id`);
    expect([...(init.headers as Headers).entries()]).toEqual([
      ['authorization', 'Bearer a1'],
      ['content-type', 'application/json'],
    ]);
  });

  it('rejects without a stored token, before any request', async () => {
    await expect(driveApi('/files')).rejects.toThrow('Not connected to Google Drive.');
    storeToken(Date.now() + 1000, '');
    await expect(driveApi('/files')).rejects.toThrow('Not connected to Google Drive.');
    expect(requests).toEqual([]);
  });
});

describe('driveFetch time-outs', () => {
  it('before the answer', async () => {
    answer = (_url, init) => hangUntilAborted(init.signal!);
    await expect(driveFetch(`${ORIGIN}/x`, {}, 30)).rejects.toThrow(TIMEOUT);
  });

  it.each(['json', 'text', 'blob', 'arrayBuffer'] as const)('while the body is read with %s', async (reader) => {
    answer = (_url, init) => new Response(stallingBody(init.signal!, '{"files":['), { status: 200 });
    const response = await driveFetch(`${ORIGIN}/x`, {}, 30);
    await expect(response[reader]()).rejects.toThrow(TIMEOUT);
  });

  it('while the body is read as a stream', async () => {
    answer = (_url, init) => new Response(stallingBody(init.signal!, 'abc'), { status: 200 });
    const reader = (await driveFetch(`${ORIGIN}/x`, {}, 30)).body!.getReader();
    expect((await reader.read()).value).toEqual(new TextEncoder().encode('abc'));
    await expect(reader.read()).rejects.toThrow(TIMEOUT);
  });

  it('is over once the body has been read', async () => {
    vi.useFakeTimers();
    try {
      let signal!: AbortSignal;
      answer = (_url, init) => {
        signal = init.signal!;
        return json(200, { ok: true });
      };
      const response = await driveFetch(`${ORIGIN}/x`, {}, 1000);
      expect(await response.json()).toEqual({ ok: true });
      expect(vi.getTimerCount()).toBe(0);
      expect(signal.aborted).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('passes other failures on unchanged', async () => {
    const refused = new TypeError('Failed to fetch');
    answer = () => Promise.reject(refused);
    await expect(driveFetch(`${ORIGIN}/x`)).rejects.toBe(refused);
  });
});

describe('driveFetch: an answer cut off', () => {
  it.each(['json', 'text', 'blob', 'arrayBuffer'] as const)('read with %s gives the interrupted-transfer sentence', async (reader) => {
    answer = () => new Response(cutOffBody('{"files":['), { status: 200 });
    const response = await driveFetch(`${ORIGIN}/x`);
    await expect(response[reader]()).rejects.toThrow(INTERRUPTED);
  });

  it('read as a stream gives it too', async () => {
    answer = () => new Response(cutOffBody('abc'), { status: 200 });
    const reader = (await driveFetch(`${ORIGIN}/x`)).body!.getReader();
    expect((await reader.read()).value).toEqual(new TextEncoder().encode('abc'));
    await expect(reader.read()).rejects.toThrow(INTERRUPTED);
  });

  it('a whole answer that is not JSON still fails with the parser’s error', async () => {
    answer = () => new Response('<html>', { status: 200 });
    await expect((await driveFetch(`${ORIGIN}/x`)).json()).rejects.toThrow(SyntaxError);
  });
});

describe('tokens', () => {
  it('renews an expired token, keeping the refresh token, and stores it', async () => {
    storeToken(Date.now() - 1);
    answer = () => json(200, { access_token: 'a2', expires_in: 3600 });
    const before = Date.now();
    expect(await getAccessToken()).toBe('a2');
    const stored = JSON.parse(host.secrets.get('google-drive-token')!);
    expect(stored.refresh).toBe('r1');
    expect(stored.expires).toBeGreaterThanOrEqual(before + 3540_000);
    expect(stored.expires).toBeLessThanOrEqual(Date.now() + 3540_000);
    expect(String(requests[0].init.body)).toBe(
      'client_id=test-client.apps.example&client_secret=test-secret&refresh_token=r1&grant_type=refresh_token',
    );
    expect(isDriveConnected()).toBe(true);
  });

  it.each([
    ['error_description first', { error: 'invalid_grant', error_description: 'Token has been expired or revoked.' }, 'Token has been expired or revoked.'],
    ['else error', { error: 'invalid_grant' }, 'invalid_grant'],
    ['else the fixed text', {}, 'Google sign-in failed'],
  ])('a refused renewal rejects with %s', async (_name, body, message) => {
    storeToken(Date.now() - 1);
    answer = () => json(400, body);
    await expect(getAccessToken()).rejects.toThrow(message);
  });

  it('a renewal answered after a disconnect stores nothing', async () => {
    storeToken(Date.now() - 1);
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    answer = async (url) => {
      if (url.endsWith('/token')) {
        await held;
        return json(200, { access_token: 'late', expires_in: 3600, refresh_token: 'r-late' });
      }
      return json(200, {});
    };
    const generation = driveGeneration();
    const renewal = getAccessToken();
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    await disconnectDrive();
    expect(driveGeneration()).toBe(generation + 1);
    release();
    await expect(renewal).rejects.toThrow('Not connected to Google Drive.');
    expect(host.secrets.has('google-drive-token')).toBe(false);
    expect(isDriveConnected()).toBe(false);
  });
});

describe('disconnectDrive', () => {
  const KEPT = ['storageFull', 'deleteRemote'];
  const RECORDS = { files: { n1: 'file-1' }, seen: { n1: 42 }, localStamps: { n1: 40 }, titles: { n1: 'Diary' } };

  it('forgets the connection and the last run before the revocation is answered, keeping what was seen', async () => {
    await resetStore();
    storeToken();
    for (const key of ['connected', ...KEPT]) localStorage.setItem(`fv:drive:${key}`, 'true');
    await writeBookkeeping('drive:state', { lastSync: 5, folderId: 'folder-1' });
    await writeBookkeeping('drive:records:folder-1', RECORDS);
    await writeBookkeeping('drive:pendingRemove', ['gone-1']);
    let atRevoke: unknown[] = [];
    answer = (url, init) => {
      atRevoke = [...host.secrets.keys(), localStorage.getItem('fv:drive:connected')];
      expect(url).toBe(`${ORIGIN}/revoke`);
      expect(String(init.body)).toBe('token=r1');
      return hangUntilAborted(init.signal!);
    };
    overrideDriveSettings({ requestTimeout: 30 });
    await disconnectDrive();
    expect(atRevoke).toEqual([null]);
    expect(requests).toHaveLength(1);
    expect(KEPT.map((key) => localStorage.getItem(`fv:drive:${key}`))).toEqual(['true', 'true']);
    expect(await readBookkeeping('drive:state')).toBeUndefined();
    expect(await readBookkeeping('drive:records:folder-1')).toEqual(RECORDS);
    expect(await readBookkeeping('drive:pendingRemove')).toEqual(['gone-1']);
  });

  it('resolves when the keychain and the network fail', async () => {
    localStorage.setItem('fv:drive:connected', 'true');
    host.fail.secret_get = 'Could not read the system keychain: locked';
    host.fail.secret_delete = 'Could not remove from the system keychain: locked';
    await expect(disconnectDrive()).resolves.toBeUndefined();
    expect(isDriveConnected()).toBe(false);
  });
});

describe('sign-in', () => {
  it('builds the authorization address in its fixed order', () => {
    expect(driveAuthorizationUrl('http://127.0.0.1:5000', 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM', 'st_-1')).toBe(
      `${ORIGIN}/o/oauth2/v2/auth?client_id=test-client.apps.example&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000` +
        '&response_type=code&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file+openid' +
        '&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256&state=st_-1' +
        '&access_type=offline&prompt=consent',
    );
  });

  it.each([
    ['timeout', { error: 'Sign-in took too long. Please try again.' }],
    ['/?state=S&code=C1', { code: 'C1' }],
    ['/?code=C1&state=S&scope=x', { code: 'C1' }],
    ['/?error=access_denied&state=S', { error: 'Google sign-in was cancelled.' }],
    ['/?state=T&code=C1', { error: 'Google sign-in could not be verified. Please try again.' }],
    ['/?code=C1', { error: 'Google sign-in could not be verified. Please try again.' }],
    ['/?state=S', { code: '' }],
    ['//[::1/?state=S&code=C1', { error: 'Google sign-in could not be verified. Please try again.' }],
  ])('redirect %s', (payload, outcome) => {
    expect(readRedirect(payload, 'S')).toEqual(outcome);
  });

  it('signs in: listener first, then the loopback port, the browser, the code exchanged with the verifier', async () => {
    vi.mocked(openUrl).mockImplementationOnce(async (url: string) => {
      const address = new URL(url);
      const state = address.searchParams.get('state')!;
      for (const handler of host.listeners.values()) handler({ payload: `/?state=${state}&code=C9` });
    });
    let challenge = '';
    answer = (_url, init) => {
      const form = new URLSearchParams(String(init.body));
      challenge = form.get('code_verifier')!;
      expect([...form.keys()]).toEqual(['client_id', 'client_secret', 'code', 'code_verifier', 'redirect_uri', 'grant_type']);
      expect(form.get('redirect_uri')).toBe('http://127.0.0.1:43210');
      expect(form.get('code')).toBe('C9');
      return json(200, { access_token: 'a', refresh_token: 'r', expires_in: 3600, id_token: 'x' });
    };
    host.onListen = () => expect(host.listeners.size).toBe(1);
    await connectDrive();
    expect(challenge).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(JSON.parse(host.secrets.get('google-drive-token')!)).toMatchObject({ access: 'a', refresh: 'r' });
    expect(isDriveConnected()).toBe(true);
    expect(host.listeners.size).toBe(0);
  });

  it.each([
    ['the loopback listener fails', () => void (host.fail.oauth_listen = 'Address already in use (os error 98)'), 'Address already in use (os error 98)'],
    ['the browser cannot be opened', () => void vi.mocked(openUrl).mockRejectedValueOnce('No browser'), 'No browser'],
  ])('leaves no oauth-code listener when %s', async (_name, breakIt, message) => {
    breakIt();
    await expect(connectDrive()).rejects.toBe(message);
    await vi.waitFor(() => expect(host.listeners.size).toBe(0));
    expect(host.unlistened).toBe(1);
    expect(isDriveConnected()).toBe(false);
  });

  it('a wrong state stores nothing and stops listening', async () => {
    vi.mocked(openUrl).mockImplementationOnce(async () => {
      for (const handler of host.listeners.values()) handler({ payload: '/?state=other&code=C9' });
    });
    await expect(connectDrive()).rejects.toThrow('Google sign-in could not be verified. Please try again.');
    expect(requests).toEqual([]);
    expect(host.secrets.size).toBe(0);
    await vi.waitFor(() => expect(host.listeners.size).toBe(0));
  });
});

// Sign-in to the provider (authorization code with PKCE, redirect to the
// host's loopback listener), the tokens in the system keychain, and
// disconnecting.
import { isDesktopApp } from '../platform/appInfo';
import { invoke, listen } from '../platform/host';
import { openUrl } from '../platform/shellServices';
import { codeChallenge, randomBase64Url } from './base64Url';
import {
  AUTH_PATH,
  DRIVE_KEYS,
  DRIVE_MESSAGES,
  DRIVE_SCOPE,
  OAUTH_CODE_EVENT,
  OAUTH_TIMEOUT_PAYLOAD,
  REVOKE_PATH,
  STATE_BYTES,
  TOKEN_EARLY_RENEWAL_S,
  TOKEN_PATH,
  TOKEN_SECRET_NAME,
  VERIFIER_BYTES,
} from './constants';
import { driveFetch } from './driveFetch';
import { driveSettings } from './driveSettings';
import { readDriveValue, removeDriveValue, writeDriveValue } from './driveStorage';
import { forgetDriveState } from '../data/driveBookkeeping';

/** The JSON text of the keychain entry `google-drive-token`. */
export interface DriveToken {
  access: string;
  /** Empty when the provider sent none and none was stored before. */
  refresh: string;
  /** Milliseconds since 1970 after which `access` counts as expired. */
  expires: number;
}

const FORM_HEADERS = { 'Content-Type': 'application/x-www-form-urlencoded' };

/** The provider's refusal of a token request, with its own text. */
export class TokenRefusedError extends Error {}

// Bumped by every disconnect. A token answer that arrives for an older
// generation is dropped, so a renewal or sign-in that was under way cannot
// bring back what the user disconnected.
let generation = 0;

/** The present connection generation; sync compares it across its awaits. */
export function driveGeneration(): number {
  return generation;
}

export function isDriveConfigured(): boolean {
  return driveSettings().clientId !== '';
}

/** Only the flag counts: the tokens themselves are not consulted. */
export function isDriveConnected(): boolean {
  return readDriveValue<unknown>(DRIVE_KEYS.connected, false) === true;
}

function formBody(fields: Record<string, string>): string {
  return new URLSearchParams(fields).toString();
}

/** The provider's authorization address for one sign-in. */
export function driveAuthorizationUrl(redirect: string, challenge: string, state: string): string {
  const { authOrigin, clientId } = driveSettings();
  const query = formBody({
    client_id: clientId,
    redirect_uri: redirect,
    response_type: 'code',
    scope: DRIVE_SCOPE,
    code_challenge: challenge,
    code_challenge_method: 'S256',
    state,
    access_type: 'offline',
    prompt: 'consent',
  });
  return `${authOrigin}${AUTH_PATH}?${query}`;
}

/**
 * What the loopback listener's payload means for the sign-in whose state is
 * `state`: the authorization code, or the sentence it fails with.
 */
export function readRedirect(payload: string, state: string): { code: string } | { error: string } {
  if (payload === OAUTH_TIMEOUT_PAYLOAD) return { error: DRIVE_MESSAGES.signInTimeout };
  let params: URLSearchParams;
  try {
    params = new URL(payload, 'http://127.0.0.1').searchParams;
  } catch {
    // Anything on this machine can reach the loopback port: a target that is
    // no URL must end the sign-in, not leave it waiting.
    return { error: DRIVE_MESSAGES.signInUnverified };
  }
  if (params.get('error')) return { error: DRIVE_MESSAGES.signInCancelled };
  if (params.get('state') !== state) return { error: DRIVE_MESSAGES.signInUnverified };
  return { code: params.get('code') ?? '' };
}

export async function connectDrive(): Promise<void> {
  if (!isDriveConfigured()) throw new Error(DRIVE_MESSAGES.notSetUp);
  if (!isDesktopApp) throw new Error(DRIVE_MESSAGES.desktopOnly);
  const verifier = randomBase64Url(VERIFIER_BYTES);
  const challenge = await codeChallenge(verifier);
  const state = randomBase64Url(STATE_BYTES);

  let settle!: (outcome: { code: string } | { error: string }) => void;
  const answer = new Promise<string>((resolve, reject) => {
    settle = (outcome) => ('code' in outcome ? resolve(outcome.code) : reject(new Error(outcome.error)));
  });
  // A failure before the answer is awaited must not surface as unhandled.
  answer.catch(() => undefined);
  let stopped = false;
  // Registered before the listener starts: an event nobody hears is lost.
  const listening = listen<string>(OAUTH_CODE_EVENT, (event) => {
    if (stopped) return;
    stopListening();
    settle(readRedirect(String(event.payload), state));
  });
  function stopListening(): void {
    stopped = true;
    listening.then(
      (unlisten) => unlisten(),
      () => undefined,
    );
  }

  try {
    const port = await invoke('oauth_listen');
    const redirect = `http://127.0.0.1:${port}`;
    await openUrl(driveAuthorizationUrl(redirect, challenge, state));
    const code = await answer;
    await requestTokens({
      code,
      code_verifier: verifier,
      redirect_uri: redirect,
      grant_type: 'authorization_code',
    });
  } finally {
    // Every way out, a failed listener or browser launch included.
    if (!stopped) stopListening();
  }
}

/** One call of the token endpoint; stores and answers the new token. */
export async function requestTokens(parameters: Record<string, string>): Promise<DriveToken> {
  const asked = generation;
  const { tokenOrigin, clientId, clientSecret } = driveSettings();
  const response = await driveFetch(`${tokenOrigin}${TOKEN_PATH}`, {
    method: 'POST',
    headers: FORM_HEADERS,
    body: formBody({ client_id: clientId, client_secret: clientSecret, ...parameters }),
  });
  const body = (await response.json()) as Record<string, unknown>;
  if (!response.ok) {
    const text = body?.error_description || body?.error || DRIVE_MESSAGES.signInFailed;
    throw new TokenRefusedError(String(text));
  }
  if (asked !== generation) throw new Error(DRIVE_MESSAGES.notConnected);
  const previous = await readDriveTokens();
  const token: DriveToken = {
    access: String(body.access_token ?? ''),
    refresh:
      typeof body.refresh_token === 'string' && body.refresh_token
        ? body.refresh_token
        : (previous?.refresh ?? ''),
    expires: Date.now() + (Number(body.expires_in) - TOKEN_EARLY_RENEWAL_S) * 1000,
  };
  await storeTokens(token, asked);
  return token;
}

async function storedTokenOrFail(): Promise<DriveToken> {
  const token = await readDriveTokens();
  if (!token || !token.refresh) throw new Error(DRIVE_MESSAGES.notConnected);
  return token;
}

async function renewFrom(token: DriveToken): Promise<string> {
  const renewed = await requestTokens({ refresh_token: token.refresh, grant_type: 'refresh_token' });
  return renewed.access;
}

/** A valid access token, renewed first when it has expired. */
export async function getAccessToken(): Promise<string> {
  const token = await storedTokenOrFail();
  if (token.expires > Date.now()) return token.access;
  return renewFrom(token);
}

/**
 * A new access token whatever the stored expiry says: Drive refused the
 * stored one, after a clock change or an early expiry.
 */
export async function renewAccessToken(): Promise<string> {
  return renewFrom(await storedTokenOrFail());
}

/**
 * The stored token, or null when there is none or it is unreadable; a
 * failing keychain rejects with its own sentence.
 */
export async function readDriveTokens(): Promise<DriveToken | null> {
  const text = await invoke('secret_get', { name: TOKEN_SECRET_NAME });
  if (!text) return null;
  try {
    const token = JSON.parse(text) as DriveToken | null;
    return token && typeof token === 'object' ? token : null;
  } catch {
    return null;
  }
}

async function storeTokens(token: DriveToken, asked: number): Promise<void> {
  if (asked !== generation) throw new Error(DRIVE_MESSAGES.notConnected);
  await invoke('secret_set', { name: TOKEN_SECRET_NAME, value: JSON.stringify(token) });
  // A disconnect that ran meanwhile deletes the entry after this write (host
  // commands run in order); the flag must stay down too.
  if (asked !== generation) throw new Error(DRIVE_MESSAGES.notConnected);
  writeDriveValue(DRIVE_KEYS.connected, true);
}

export function storeDriveTokens(token: DriveToken): Promise<void> {
  return storeTokens(token, generation);
}

/**
 * Forgets the connection here first, so that nothing syncs or signs in on
 * top of it, then asks the provider to revoke the refresh token. What the
 * sync saw in each Drive folder stays: a reconnect to the same folder must
 * still tell a change made elsewhere from its own. Never rejects.
 */
export async function disconnectDrive(): Promise<void> {
  generation += 1;
  removeDriveValue(DRIVE_KEYS.connected);
  try {
    await forgetDriveState();
  } catch {
    // The next run names its folder again.
  }
  let refresh = '';
  try {
    refresh = (await readDriveTokens())?.refresh ?? '';
  } catch {
    // An unreadable keychain leaves nothing to revoke.
  }
  try {
    await invoke('secret_delete', { name: TOKEN_SECRET_NAME });
  } catch {
    // Nothing more can be done from here.
  }
  if (!refresh) return;
  try {
    const response = await driveFetch(`${driveSettings().tokenOrigin}${REVOKE_PATH}`, {
      method: 'POST',
      headers: FORM_HEADERS,
      body: formBody({ token: refresh }),
    });
    await response.body?.cancel();
  } catch {
    // The token is forgotten here; the provider drops it when it expires.
  }
}

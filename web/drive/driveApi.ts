// The one authorized Drive request, its error texts and the full-Drive flag.
import { getAccessToken, renewAccessToken, TokenRefusedError } from './driveAuth';
import { API_PATH, DRIVE_KEYS, DRIVE_MESSAGES, driveErrorText, STORAGE_FULL_ERROR_NAME, STORAGE_QUOTA_REASON } from './constants';
import { driveFetch } from './driveFetch';
import { driveSettings } from './driveSettings';
import { readDriveValue, removeDriveValue, writeDriveValue } from './driveStorage';

export class DriveStorageFullError extends Error {
  constructor() {
    super(DRIVE_MESSAGES.storageFull);
    this.name = STORAGE_FULL_ERROR_NAME;
  }
}

/** Any other refused request; the status tells callers what Drive meant. */
export class DriveRequestError extends Error {
  constructor(readonly status: number) {
    super(driveErrorText(status));
  }
}

export function isDriveStorageFull(): boolean {
  return readDriveValue<unknown>(DRIVE_KEYS.storageFull, false) === true;
}

export function setDriveStorageFull(full: boolean): void {
  if (full) writeDriveValue(DRIVE_KEYS.storageFull, true);
  else removeDriveValue(DRIVE_KEYS.storageFull);
}

export function apiBase(): string {
  return driveSettings().apiOrigin + API_PATH;
}

function isQuotaRefusal(body: unknown): boolean {
  const errors = (body as { error?: { errors?: unknown } } | null)?.error?.errors;
  return (
    Array.isArray(errors) &&
    errors.some((item) => (item as { reason?: unknown } | null)?.reason === STORAGE_QUOTA_REASON)
  );
}

/** The error a failed Drive answer stands for. */
export function driveFailure(status: number, body: unknown): Error {
  if (status === 401) return new Error(DRIVE_MESSAGES.accessExpired);
  if (status === 403 && isQuotaRefusal(body)) return new DriveStorageFullError();
  return new DriveRequestError(status);
}

async function readJsonOrNone(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * A new access token after Drive refused the stored one; a renewal the
 * provider refuses means the user has to connect again.
 */
async function renewAfterRefusal(): Promise<string> {
  try {
    return await renewAccessToken();
  } catch (error) {
    throw error instanceof TokenRefusedError ? driveFailure(401, null) : error;
  }
}

/**
 * An authorized request to `base` + `path`; resolves with a 2xx response,
 * rejects with the sentence users see otherwise. A refused access token is
 * renewed once and the request sent again.
 */
export async function driveApi(
  path: string,
  options: RequestInit = {},
  base: string = apiBase(),
  timeout: number = driveSettings().requestTimeout,
): Promise<Response> {
  const send = (token: string) => {
    const headers = new Headers({ Authorization: `Bearer ${token}` });
    new Headers(options.headers).forEach((value, name) => headers.set(name, value));
    return driveFetch(base + path, { ...options, headers }, timeout);
  };
  let response = await send(await getAccessToken());
  if (response.status === 401) {
    await response.body?.cancel();
    response = await send(await renewAfterRefusal());
  }
  if (response.ok) return response;
  if (response.status === 401) {
    await response.body?.cancel();
    throw driveFailure(401, null);
  }
  throw driveFailure(response.status, await readJsonOrNone(response));
}

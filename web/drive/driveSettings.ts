// The build's Drive settings as the requests read them. Test builds may point
// them at another local fake and shorten the time-outs; release builds cannot.
import { AUTH_ORIGIN, DRIVE_CLIENT_ID, DRIVE_CLIENT_SECRET, DRIVE_ORIGIN, TOKEN_ORIGIN } from '../platform/buildSettings';
import { DRIVE_DOWNLOAD_LIMIT, DRIVE_REQUEST_TIMEOUT, DRIVE_TRANSFER_TIMEOUT } from './constants';

export interface DriveSettings {
  clientId: string;
  clientSecret: string;
  authOrigin: string;
  tokenOrigin: string;
  apiOrigin: string;
  requestTimeout: number;
  transferTimeout: number;
  /** The largest file a download accepts, and so the largest an upload sends. */
  downloadLimit: number;
}

const settings: DriveSettings = {
  clientId: DRIVE_CLIENT_ID,
  clientSecret: DRIVE_CLIENT_SECRET,
  authOrigin: AUTH_ORIGIN,
  tokenOrigin: TOKEN_ORIGIN,
  apiOrigin: DRIVE_ORIGIN,
  requestTimeout: DRIVE_REQUEST_TIMEOUT,
  transferTimeout: DRIVE_TRANSFER_TIMEOUT,
  downloadLimit: DRIVE_DOWNLOAD_LIMIT,
};

export function driveSettings(): Readonly<DriveSettings> {
  return settings;
}

/**
 * Test builds only: points Drive at a local fake, shortens time-outs and
 * the size limit.
 */
export function overrideDriveSettings(patch: Partial<DriveSettings>): void {
  if (!__FOLIO_TEST_BUILD__) throw new RangeError('Drive settings are fixed in release builds');
  Object.assign(settings, patch);
}

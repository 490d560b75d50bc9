// The build's Drive settings as the requests read them. Test builds may point
// them at another local fake and shorten the time-outs; release builds cannot.
import { AUTH_ORIGIN, DRIVE_CLIENT_ID, DRIVE_CLIENT_SECRET, DRIVE_ORIGIN, TOKEN_ORIGIN } from '../shell/buildSettings';
import { DRIVE_REQUEST_TIMEOUT, DRIVE_TRANSFER_TIMEOUT } from './constants';

export interface DriveSettings {
  clientId: string;
  clientSecret: string;
  authOrigin: string;
  tokenOrigin: string;
  apiOrigin: string;
  requestTimeout: number;
  transferTimeout: number;
}

const settings: DriveSettings = {
  clientId: DRIVE_CLIENT_ID,
  clientSecret: DRIVE_CLIENT_SECRET,
  authOrigin: AUTH_ORIGIN,
  tokenOrigin: TOKEN_ORIGIN,
  apiOrigin: DRIVE_ORIGIN,
  requestTimeout: DRIVE_REQUEST_TIMEOUT,
  transferTimeout: DRIVE_TRANSFER_TIMEOUT,
};

export function driveSettings(): Readonly<DriveSettings> {
  return settings;
}

/// Test builds only: points Drive at a local fake, shortens time-outs.
export function overrideDriveSettings(patch: Partial<DriveSettings>): void {
  if (!__FOLIO_TEST_BUILD__) throw new RangeError('Drive settings are fixed in release builds');
  Object.assign(settings, patch);
}

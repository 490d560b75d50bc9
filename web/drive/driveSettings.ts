// The build's Drive settings as the requests read them. Test builds may point
// them at a local fake and shorten the time-outs; release builds cannot.
import {
  DRIVE_CLIENT_ID,
  DRIVE_CLIENT_SECRET,
  DRIVE_ORIGINS,
  DRIVE_REQUEST_TIMEOUT,
  DRIVE_TRANSFER_TIMEOUT,
} from './constants';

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
  authOrigin: DRIVE_ORIGINS.auth,
  tokenOrigin: DRIVE_ORIGINS.token,
  apiOrigin: DRIVE_ORIGINS.api,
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

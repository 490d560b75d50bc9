// The build's Drive settings as the requests read them. Test builds may point
// them at a local fake and shorten the time-outs; release builds cannot.
import { DRIVE_REQUEST_TIMEOUT, DRIVE_TRANSFER_TIMEOUT } from './constants';

const env = import.meta.env as Record<string, string | undefined>;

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
  clientId: env.VITE_FOLIO_DRIVE_CLIENT_ID ?? '',
  clientSecret: env.VITE_FOLIO_DRIVE_CLIENT_SECRET ?? '',
  authOrigin: env.VITE_FOLIO_AUTH_ORIGIN || 'https://accounts.google.com',
  tokenOrigin: env.VITE_FOLIO_TOKEN_ORIGIN || 'https://oauth2.googleapis.com',
  apiOrigin: env.VITE_FOLIO_DRIVE_ORIGIN || 'https://www.googleapis.com',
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

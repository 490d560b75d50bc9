// Settings of the build: the Drive client and the service origins, set once in
// CMake (FOLIO_DRIVE_CLIENT_ID, FOLIO_DRIVE_CLIENT_SECRET, FOLIO_AUTH_ORIGIN,
// FOLIO_TOKEN_ORIGIN, FOLIO_DRIVE_ORIGIN) for both the host's policy and this
// code.

const settings = __FOLIO_BUILD_SETTINGS__;

/**
 * Test builds name their services by the policy source `http://127.0.0.1:*`;
 * the address of the local fake then comes from the host, which reads it from
 * FOLIO_TEST_SERVICE_ORIGIN when it starts and sets `__folioServiceOrigin`
 * before any page script runs. Browser tests set the same global.
 */
export function serviceOrigin(setting: string): string {
  if (__FOLIO_TEST_BUILD__ && setting.includes('*')) {
    return (globalThis as { __folioServiceOrigin?: string }).__folioServiceOrigin ?? setting;
  }
  return setting;
}

/** Empty when the build has no Drive client: Drive is then not set up. */
export const DRIVE_CLIENT_ID: string = settings.driveClientId;
export const DRIVE_CLIENT_SECRET: string = settings.driveClientSecret;
export const AUTH_ORIGIN: string = serviceOrigin(settings.authOrigin);
export const TOKEN_ORIGIN: string = serviceOrigin(settings.tokenOrigin);
export const DRIVE_ORIGIN: string = serviceOrigin(settings.driveOrigin);

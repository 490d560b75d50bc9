/** True in test builds (harness pages, test-only hooks); false in release builds. */
declare const __FOLIO_TEST_BUILD__: boolean;

/**
 * Settings of the build (CMake cache entries, through Vite): the Drive client
 * (empty id: Drive is not set up) and the origins of the sign-in pages, the
 * token endpoint and Drive. Read them through buildSettings.ts.
 */
declare const __FOLIO_BUILD_SETTINGS__: {
  driveClientId: string;
  driveClientSecret: string;
  authOrigin: string;
  tokenOrigin: string;
  driveOrigin: string;
};

interface ImportMetaEnv {
  readonly VITE_FOLIO_SUPPORT_ADDRESS?: string;
  readonly VITE_FOLIO_PRIVACY_URL?: string;
  readonly VITE_FOLIO_TERMS_URL?: string;
}

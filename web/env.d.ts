/// True in test builds (harness pages, test-only hooks); false in release builds.
declare const __FOLIO_TEST_BUILD__: boolean;

interface ImportMetaEnv {
  readonly VITE_FOLIO_SUPPORT_ADDRESS?: string;
  readonly VITE_FOLIO_PRIVACY_URL?: string;
  readonly VITE_FOLIO_TERMS_URL?: string;
  readonly VITE_FOLIO_DRIVE_CLIENT_ID?: string;
  readonly VITE_FOLIO_DRIVE_CLIENT_SECRET?: string;
  readonly VITE_FOLIO_AUTH_ORIGIN?: string;
  readonly VITE_FOLIO_TOKEN_ORIGIN?: string;
  readonly VITE_FOLIO_DRIVE_ORIGIN?: string;
}

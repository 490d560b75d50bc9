/// True in test builds (harness pages, test-only hooks); false in release builds.
declare const __FOLIO_TEST_BUILD__: boolean;

interface ImportMetaEnv {
  readonly VITE_FOLIO_SUPPORT_ADDRESS?: string;
  readonly VITE_FOLIO_PRIVACY_URL?: string;
  readonly VITE_FOLIO_TERMS_URL?: string;
}

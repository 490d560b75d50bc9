/// True in test builds (harness pages, test-only hooks); false in release builds.
declare const __FOLIO_TEST_BUILD__: boolean;

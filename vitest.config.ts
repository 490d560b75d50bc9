import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

// Unit tests see the settings of a test build: the made-up Drive client that
// the local fake accepts, and services on this machine.
const testClient = JSON.parse(readFileSync('config/test-drive-client.json', 'utf8'));
const local = 'http://127.0.0.1:*';

// Unit tests beside the modules they test; jsdom where a DOM is needed.
export default defineConfig({
  define: {
    __FOLIO_TEST_BUILD__: 'true',
    __FOLIO_BUILD_SETTINGS__: JSON.stringify({
      driveClientId: testClient.clientId,
      driveClientSecret: testClient.clientSecret,
      authOrigin: local,
      tokenOrigin: local,
      driveOrigin: local,
    }),
  },
  test: {
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx', 'config/**/*.test.ts'],
    environment: 'jsdom',
    // Files that write thousands of pages to IndexedDB or run the flow at
    // random take seconds alone and much longer on a busy two-core machine.
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});

import { defineConfig } from 'vitest/config';

// The built app in plain-browser mode, served on 127.0.0.1, in Debian's Chromium.
export default defineConfig({
  test: {
    include: ['e2e/browser/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['e2e/support/browserGlobalSetup.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    maxWorkers: 4,
  },
});

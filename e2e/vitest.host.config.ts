import { defineConfig } from 'vitest/config';

// The real host executable under Xvfb, driven over the DevTools protocol.
export default defineConfig({
  test: {
    include: ['e2e/host/**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    maxWorkers: 3,
  },
});

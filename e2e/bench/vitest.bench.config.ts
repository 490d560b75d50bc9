import { defineConfig } from 'vitest/config';

// Benchmark figures: one file at a time, so that they do not slow each other.
export default defineConfig({
  test: {
    include: ['e2e/bench/**/*.figure.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});

import { defineConfig } from 'vitest/config';

// Unit tests beside the modules they test; jsdom where a DOM is needed.
export default defineConfig({
  define: { __FOLIO_TEST_BUILD__: 'true' },
  test: {
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx', 'config/**/*.test.ts'],
    environment: 'jsdom',
  },
});

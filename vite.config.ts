import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { developmentPolicy } from './config/csp.mjs';

// The host's engine is Chromium 102: every output file must run there.
export default defineConfig(({ mode }) => ({
  root: 'web',
  base: '/',
  plugins: [react()],
  define: {
    // Test builds carry harness pages and test-only hooks; release builds never do.
    __FOLIO_TEST_BUILD__: JSON.stringify(mode === 'test'),
  },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: '../dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  server: {
    port: 1420,
    strictPort: true,
    headers: {
      'Content-Security-Policy': developmentPolicy({ connectOrigins: ['http://127.0.0.1:*'] }),
    },
  },
}));

import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { developmentPolicy } from './config/csp.mjs';

// Settings of the build that CMake writes (config/buildsettings.json.in): the
// Drive client and the service origins. Without the file (the development
// server) Drive is not set up and every service is on this machine.
function buildSettings() {
  const path = process.env.FOLIO_BUILD_SETTINGS;
  if (path) return JSON.parse(readFileSync(path, 'utf8'));
  const local = 'http://127.0.0.1:*';
  return { driveClientId: '', driveClientSecret: '', authOrigin: local, tokenOrigin: local, driveOrigin: local };
}

// The host's engine is Chromium 102: every output file must run there.
export default defineConfig(({ mode }) => ({
  root: 'web',
  base: '/',
  plugins: [react()],
  define: {
    // Test builds carry harness pages and test-only hooks; release builds never do.
    __FOLIO_TEST_BUILD__: JSON.stringify(mode === 'test'),
    __FOLIO_BUILD_SETTINGS__: JSON.stringify(buildSettings()),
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

import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { APP_TITLE, APP_VERSION, isDesktopApp, versionLine } from './appInfo';

it('joins title and version with a middle dot', () => {
  expect(versionLine).toBe('Quillhaven: Folioverse · Version 1.0.9');
  expect(versionLine).toBe(`${APP_TITLE} \u00b7 Version ${APP_VERSION}`);
});

it('states the version of the host manifest', () => {
  const manifest = JSON.parse(readFileSync('config/manifest.json', 'utf8')) as { version: string };
  expect(APP_VERSION).toBe(manifest.version);
});

it('is not the desktop app without the host bridge', () => {
  expect(isDesktopApp).toBe(false);
});

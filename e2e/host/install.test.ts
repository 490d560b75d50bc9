import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pixelAt, readRgbaPng } from '../support/pngPixels';

const LAUNCHER = 'share/applications/quillhaven-folioverse.desktop';
// The theme every icon theme falls back to; its index says which folders
// hold icons of which size.
const HICOLOR_INDEX = '/usr/share/icons/hicolor/index.theme';

interface ThemeFolder {
  folder: string;
  size: number;
  type: string;
}

/** The folders of the hicolor theme with their sizes, as its index lists them. */
function hicolorFolders(): ThemeFolder[] {
  const text = readFileSync(HICOLOR_INDEX, 'utf8');
  const folders = /^Directories=(.*)$/m.exec(text)![1].split(',').filter(Boolean);
  return folders.map((folder) => {
    const section = text.split(`\n[${folder}]\n`)[1]?.split('\n[')[0] ?? '';
    return {
      folder,
      size: Number(/^Size=(\d+)$/m.exec(section)?.[1]),
      type: /^Type=(\w+)$/m.exec(section)?.[1] ?? 'Threshold',
    };
  });
}

/** Every file the icon theme lookup finds for `name` under a prefix's share/icons. */
function iconLookup(prefix: string, name: string) {
  return hicolorFolders().flatMap((entry) =>
    ['png', 'svg']
      .map((ext) => join(prefix, 'share/icons/hicolor', entry.folder, `${name}.${ext}`))
      .filter((path) => existsSync(path))
      .map((path) => ({ ...entry, path })),
  );
}

describe('installation', () => {
  let prefix: string;
  beforeAll(() => {
    const build = dirname(resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse'));
    prefix = mkdtempSync(join(tmpdir(), 'folio-prefix-'));
    execFileSync('cmake', ['--install', build, '--prefix', prefix], { stdio: 'ignore' });
  });
  afterAll(() => rmSync(prefix, { recursive: true, force: true }));

  it('installs a launcher that desktop-file-validate accepts and that names the program icon', () => {
    const launcher = join(prefix, LAUNCHER);
    const validation = spawnSync('desktop-file-validate', [launcher], { encoding: 'utf8' });
    expect(validation.stdout + validation.stderr).toBe('');
    expect(validation.status).toBe(0);
    expect(/^Icon=(.*)$/m.exec(readFileSync(launcher, 'utf8'))?.[1]).toBe('quillhaven-folioverse');
  });

  it('installs the icon where the hicolor theme finds it: scalable and at each fixed size, the notebook drawn', () => {
    const found = iconLookup(prefix, 'quillhaven-folioverse');
    const apps = found.filter((entry) => entry.folder.endsWith('/apps')).map((entry) => entry.folder);
    expect(apps).toEqual(
      expect.arrayContaining(['16x16/apps', '24x24/apps', '32x32/apps', '48x48/apps', '64x64/apps', '128x128/apps', '256x256/apps', 'scalable/apps']),
    );
    for (const entry of found.filter((e) => e.path.endsWith('.png'))) {
      const image = readRgbaPng(readFileSync(entry.path));
      expect([image.width, image.height], entry.folder).toEqual([entry.size, entry.size]);
      // A corner is clear, the cover is brown at its spine, the page cream.
      expect(pixelAt(image, 0, 0), entry.folder).toBe('#00000000');
      expect(pixelAt(image, Math.floor(entry.size * 0.19), Math.floor(entry.size / 2)), entry.folder).toBe('#7a4b2aff');
      expect(pixelAt(image, Math.floor(entry.size * 0.8), Math.floor(entry.size * 0.85)), entry.folder).toBe('#f6efe1ff');
    }
    const svg = readFileSync(found.find((e) => e.folder === 'scalable/apps')!.path, 'utf8');
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"[^>]* viewBox="0 0 32 32">/);
    expect(svg).toContain('fill="#7a4b2a"');
    expect(svg).toContain('fill="#f6efe1"');
  });
});

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ElementHandle } from 'puppeteer-core';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';
import { openHostNotebook } from '../support/hostNotebook';

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

// A 2 by 1 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGP4z8DAwMDAAAAXAAL/5D1aTwAAAABJRU5ErkJggg==',
  'base64',
);

describe('the formatting toolbar on the host engine', () => {
  it('formats a selection, takes a picture from the file chooser and offers the eye-dropper only where the engine has one', async () => {
    const home = makeHome();
    const files = mkdtempSync(join(tmpdir(), 'folio-pictures-'));
    const host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await openHostNotebook(page, ['<p>alpha beta gamma</p>', '<p>delta</p>']);
      const html = (n: number) => page.evaluate((i) => window.__folioNotebookView!.editorOf(i)!.getHTML(), n);

      await page.click('[aria-label="Page 1 text"]');
      await page.keyboard.press('End');
      for (let i = 0; i < 5; i++) {
        await page.keyboard.down('Shift');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.up('Shift');
      }
      await page.click('.formatting-toolbar button[aria-label="Bold"]');
      await waitFor(async () => (await html(1)) === '<p>alpha beta <strong>gamma</strong></p>', 'bold text');
      expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Page 1 text');

      // The file chooser's input gets its file the way the engine's own chooser gives it.
      const file = join(files, 'dot.png');
      writeFileSync(file, PNG);
      await page.click('[aria-label="Page 2 text"]');
      const input = (await page.$('.formatting-toolbar input[type="file"]')) as ElementHandle<HTMLInputElement>;
      await input.uploadFile(file);
      await waitFor(async () => /<img[^>]+src="data:image\/png;base64,/.test(await html(2)), 'the picture in line');

      await page.click('.formatting-toolbar button[aria-label="Text color"]');
      await page.waitForSelector('.color-pop');
      const hasDropper = await page.evaluate(() => 'EyeDropper' in window);
      const pick = await page.$$('xpath/.//button[text()="Pick from screen"]');
      expect(pick.length).toBe(hasDropper ? 1 : 0);
      if (!hasDropper) return;
      // Qt 6.4's engine has the facility but no picker of its own: a pick ends
      // at once as cancelled, which must change nothing and leave no
      // unhandled rejection.
      await page.evaluate(() => {
        type Dropper = { prototype: { open: () => Promise<{ sRGBHex: string }> } };
        const seen: string[] = [];
        window.addEventListener('unhandledrejection', (e) => seen.push(`unhandled ${String(e.reason)}`));
        const dropper = (window as unknown as { EyeDropper: Dropper }).EyeDropper;
        const open = dropper.prototype.open;
        dropper.prototype.open = function () {
          const result = open.call(this);
          result.then(
            (r) => seen.push(`picked ${r.sRGBHex}`),
            (e: Error) => seen.push(`${e.name}`),
          );
          return result;
        };
        (window as unknown as { __pickOutcome: string[] }).__pickOutcome = seen;
      });
      const channels = () => page.$$eval('.rgb-fields input', (inputs) => inputs.map((i) => (i as HTMLInputElement).value));
      const before = await channels();
      await pick[0].click();
      await waitFor(() => page.evaluate(() => (window as unknown as { __pickOutcome: string[] }).__pickOutcome.length > 0), 'the pick to end');
      await new Promise((r) => setTimeout(r, 300));
      const seen = await page.evaluate(() => (window as unknown as { __pickOutcome: string[] }).__pickOutcome);
      console.log(`host engine: EyeDropper present; a pick ends with ${seen.join(', ')}`);
      expect(seen.some((s) => s.startsWith('unhandled'))).toBe(false);
      if (seen[0] === 'AbortError') expect(await channels()).toEqual(before);
    } finally {
      await host.close();
      removeHome(home);
      rmSync(files, { recursive: true, force: true });
    }
  });
});

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { addNotebooks, openApp } from '../support/homeApp';

let browser: Browser;
// Large pictures go to the chooser as files on disk: sent as bytes over the
// driver's connection they take longer than a test may.
const folder = mkdtempSync(join(tmpdir(), 'folio-cover-'));
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

function onDisk(name: string, bytes: Buffer): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

/** Opens the cover of `title` from the shelf. */
async function openCover(page: Page, title: string) {
  await page.getByTitle(`Open ${title}`, { exact: true }).click();
  await page.getByTestId('cover-screen').waitFor();
}

const stored = (page: Page, id: string) => page.evaluate((nbId) => window.__folioStore.db.notebooks.get(nbId), id);

async function waitForStored(page: Page, id: string, field: string, value: string) {
  await page.waitForFunction(
    async ([nbId, key, expected]) =>
      ((await window.__folioStore.db.notebooks.get(nbId)) as unknown as Record<string, unknown>)?.[key] === expected,
    [id, field, value],
  );
}

/**
 * A PNG of the given size made in the page, padded with zero bytes after its
 * end to `padTo` bytes (decoders stop at the image's end).
 */
async function pngBytes(page: Page, width: number, height: number, padTo = 0): Promise<Buffer> {
  const base64 = await page.evaluate(
    async ([w, h]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext('2d')!;
      context.fillStyle = '#3a7';
      context.fillRect(0, 0, w, h);
      return canvas.toDataURL('image/png').split(',')[1];
    },
    [width, height],
  );
  const png = Buffer.from(base64, 'base64');
  return padTo > png.length ? Buffer.concat([png, Buffer.alloc(padTo - png.length)]) : png;
}

const pictureInput = (page: Page) => page.locator('input[type="file"][accept="image/jpeg,image/png,image/webp"]');

describe('the cover', () => {
  it('turns pasted line breaks into spaces, numbers a taken title and restores a cleared one', async () => {
    const { context, page, errors } = await openApp(browser);
    const [, home] = await addNotebooks(page, [{ title: 'Work' }, { title: 'Home' }]);
    await openCover(page, 'Home');
    const title = page.getByLabel('Notebook title');
    await title.fill('Line one\r\n\nLine two');
    expect(await title.inputValue()).toBe('Line one Line two');
    await title.press('Enter');
    await waitForStored(page, home, 'title', 'Line one Line two');

    await title.fill('Work');
    await page.getByLabel('Owner').click();
    await waitForStored(page, home, 'title', 'Work (1)');
    await page.waitForFunction(() => (document.querySelector('.cover-title') as HTMLTextAreaElement).value === 'Work (1)');

    await title.fill('');
    await title.blur();
    await page.waitForFunction(() => (document.querySelector('.cover-title') as HTMLTextAreaElement).value === 'Work (1)');
    expect((await stored(page, home))!.title).toBe('Work (1)');
    expect(await page.locator('.cover-last').textContent()).toBe('Not opened before');
    expect(errors).toEqual([]);
    await context.close();
  });

  it('writes a title still being typed when the screen goes or the window is about to close', async () => {
    const { context, page } = await openApp(browser);
    const [id] = await addNotebooks(page, [{ title: 'Diary' }]);
    await openCover(page, 'Diary');
    await page.getByLabel('Notebook title').fill('Diary of a summer');
    await page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
    await waitForStored(page, id, 'title', 'Diary of a summer');

    await page.getByLabel('Owner').fill('Ada');
    // A click in code moves no focus: the field never loses it before the screen goes.
    await page.evaluate(() => document.querySelector<HTMLButtonElement>('.cover-stage .back')!.click());
    await page.locator('main.home').waitFor();
    await waitForStored(page, id, 'owner', 'Ada');
    await context.close();
  });

  it('refuses a GIF and a picture over 25 MiB, takes one of exactly 25 MiB and removes it', async () => {
    const { context, page } = await openApp(browser);
    const [id] = await addNotebooks(page, [{ title: 'Album' }]);
    await openCover(page, 'Album');
    const alert = page.locator('.cover-picture-row [role="alert"]');

    await pictureInput(page).setInputFiles({ name: 'a.gif', mimeType: 'image/gif', buffer: Buffer.from('GIF89a') });
    await expect(alert.textContent()).resolves.toBe('Choose a JPEG, PNG or WebP picture.');

    await pictureInput(page).setInputFiles(onDisk('big.png', await pngBytes(page, 3000, 2000, 27_000_000)));
    await page.waitForFunction(() => document.querySelector('.cover-picture-row [role="alert"]')?.textContent?.includes('too large'));
    expect(await alert.textContent()).toBe('That picture is too large. Choose one under 25 MB.');

    await pictureInput(page).setInputFiles(onDisk('ok.png', await pngBytes(page, 3000, 2000, 26_214_400)));
    await page.locator('.cover-photo img').waitFor();
    expect(await alert.count()).toBe(0);
    const picture = await page.evaluate(async (nbId) => {
      const blob = (await window.__folioStore.db.notebooks.get(nbId))!.coverImage!;
      const bitmap = await createImageBitmap(blob);
      return { type: blob.type, width: bitmap.width, height: bitmap.height };
    }, id);
    expect(picture).toEqual({ type: 'image/png', width: 640, height: 427 });
    expect(await page.getByRole('button', { name: '🖼 Change cover picture' }).count()).toBe(1);

    await page.getByRole('button', { name: 'Remove picture' }).click();
    await page.locator('.cover-photo').waitFor({ state: 'detached' });
    expect((await stored(page, id))!.coverImage).toBeUndefined();
    await context.close();
  });

  it('stores a picture too large as PNG as JPEG, white where it was transparent', async () => {
    const { context, page } = await openApp(browser);
    const [id] = await addNotebooks(page, [{ title: 'Noise' }]);
    await openCover(page, 'Noise');
    // Random pixels do not compress: as PNG the data URL passes 600,000 characters.
    const base64 = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 600;
      const context = canvas.getContext('2d')!;
      const pixels = context.createImageData(600, 600);
      for (let i = 0; i < pixels.data.length; i += 4) {
        const transparent = i / 4 < 600 * 100;
        for (let c = 0; c < 3; c++) pixels.data[i + c] = transparent ? 0 : Math.floor(Math.random() * 256);
        pixels.data[i + 3] = transparent ? 0 : 255;
      }
      context.putImageData(pixels, 0, 0);
      return canvas.toDataURL('image/png').split(',')[1];
    });
    await pictureInput(page).setInputFiles(onDisk('noise.png', Buffer.from(base64, 'base64')));
    await page.locator('.cover-photo img').waitFor();
    const stored = await page.evaluate(async (nbId) => {
      const blob = (await window.__folioStore.db.notebooks.get(nbId))!.coverImage!;
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d')!;
      context.drawImage(bitmap, 0, 0);
      return { type: blob.type, width: bitmap.width, corner: [...context.getImageData(20, 20, 1, 1).data] };
    }, id);
    expect(stored.type).toBe('image/jpeg');
    expect(stored.width).toBe(600);
    expect(Math.min(...stored.corner.slice(0, 3))).toBeGreaterThan(245);
    await context.close();
  });

  it('Backspace in an empty year box goes back to the month without erasing it', async () => {
    const { context, page } = await openApp(browser);
    const [id] = await addNotebooks(page, [{ title: 'Diary' }]);
    await openCover(page, 'Diary');
    const box = (word: string) => page.getByLabel(`Start date ${word}`, { exact: true });
    await box('day').click();
    await page.keyboard.type('0503');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Start date year');
    await page.keyboard.press('Backspace');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Start date month');
    expect([await box('day').inputValue(), await box('month').inputValue()]).toEqual(['05', '03']);
    // The month is selected, so the next Backspace empties it; one more goes to the day.
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Start date day');
    expect([await box('day').inputValue(), await box('month').inputValue()]).toEqual(['05', '']);
    expect((await stored(page, id))?.startDate).toBe('');
    await context.close();
  });

  it.each([
    { width: 1280, height: 720 },
    { width: 960, height: 640 },
  ])('fits the window at $width × $height: the title whole above the rule, every control in view', async ({ width, height }) => {
    const { context, page } = await openApp(browser, { viewport: { width, height } });
    await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(300, 200);
      canvas.getContext('2d')!.fillRect(0, 0, 300, 200);
      const nb = await window.__folioStore.createNotebook('Summer Journal by the sea', 'Anna Smith', '2024-03-05', 'classic');
      await window.__folioStore.updateNotebook(nb.id, { coverImage: await canvas.convertToBlob({ type: 'image/png' }) });
    });
    await openCover(page, 'Summer Journal by the sea');
    await page.locator('.cover-photo img').waitFor();
    await page.evaluate(() => document.fonts.ready);
    const layout = await page.evaluate(() => {
      const rect = (selector: string) => document.querySelector(selector)!.getBoundingClientRect();
      const title = document.querySelector<HTMLTextAreaElement>('.cover-title')!;
      const content = document.querySelector('.cover-content')!;
      const controls = [...document.querySelectorAll('.cover-stage button, .cover-stage textarea, .cover-stage input')]
        .filter((e) => e.getClientRects().length > 0)
        .filter((e) => {
          const r = e.getBoundingClientRect();
          // Inside the window, and inside the cover's visible part when on the cover.
          const clip = e.closest('.cover-content')?.getBoundingClientRect() ?? { top: 0, bottom: innerHeight };
          return r.left < 0 || r.right > innerWidth || r.top < Math.max(0, clip.top) - 0.5 || r.bottom > Math.min(innerHeight, clip.bottom) + 0.5;
        })
        .map((e) => e.getAttribute('aria-label') ?? e.textContent);
      return {
        sideways: document.scrollingElement!.scrollWidth > innerWidth,
        downwards: document.scrollingElement!.scrollHeight > innerHeight,
        contentScrolls: content.scrollHeight > content.clientHeight + 1,
        titleWhole: title.scrollHeight <= title.clientHeight + 1,
        titleAboveRule: title.getBoundingClientRect().bottom <= rect('.cover-rule').top + 0.5,
        outOfView: controls,
      };
    });
    expect(layout).toEqual({ sideways: false, downwards: false, contentScrolls: false, titleWhole: true, titleAboveRule: true, outOfView: [] });
    await context.close();
  });

  it('opens the notebook 900 ms after "Open Notebook"', async () => {
    const { context, page } = await openApp(browser, { clock: true });
    const [id] = await addNotebooks(page, [{ title: 'Diary' }]);
    await openCover(page, 'Diary');
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.getByRole('button', { name: 'Open Notebook' }).click();
    expect(await page.locator('.cover-book').getAttribute('class')).toBe('cover-book opening');
    await page.clock.runFor(899);
    expect(await page.getByTestId('cover-screen').isVisible()).toBe(true);
    await page.clock.runFor(1);
    // The route has changed; the view's code then loads on the running clock.
    await page.getByTestId('cover-screen').waitFor({ state: 'hidden' });
    await page.clock.resume();
    await page.locator(`[data-testid="notebook-screen"][data-notebook-id="${id}"]`).waitFor();
    await context.close();
  });

  it('opens at once with reduced motion', async () => {
    const { context, page } = await openApp(browser, { reduceMotion: true, clock: true });
    await addNotebooks(page, [{ title: 'Diary' }]);
    await openCover(page, 'Diary');
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.getByRole('button', { name: 'Open Notebook' }).click();
    await page.getByTestId('cover-screen').waitFor({ state: 'hidden' });
    await page.clock.resume();
    await page.getByTestId('notebook-screen').waitFor();
    await context.close();
  });

  it('stays home when "← All notebooks" is pressed during the opening', async () => {
    const { context, page } = await openApp(browser, { clock: true });
    await addNotebooks(page, [{ title: 'Diary' }]);
    await openCover(page, 'Diary');
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.getByRole('button', { name: 'Open Notebook' }).click();
    await page.clock.runFor(400);
    await page.getByRole('button', { name: '← All notebooks' }).click();
    await page.locator('main.home').waitFor();
    await page.clock.runFor(2000);
    expect(await page.getByTestId('notebook-screen').count()).toBe(0);
    expect(await page.locator('main.home').count()).toBe(1);
    await context.close();
  });
});

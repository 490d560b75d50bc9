import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

async function openHarness(setup?: (page: Page) => Promise<unknown>) {
  const page = await browser.newPage();
  const errors = collectErrors(page);
  await setup?.(page);
  await page.goto(appUrl('/?harness'));
  await page.getByTestId('shell-harness').waitFor();
  return { page, errors };
}

/** The harness on a stopped fake clock that moves only when a test says so. */
async function openHarnessOnFakeClock() {
  const opened = await openHarness((p) => p.clock.install());
  const now = await opened.page.evaluate(() => Date.now());
  await opened.page.clock.pauseAt(now + 1000);
  return opened;
}

describe('top banner', () => {
  it('keeps an error 9 s from its own appearance, even after a note', async () => {
    const { page, errors } = await openHarnessOnFakeClock();
    const banner = page.locator('.top-banner');
    await page.getByRole('button', { name: 'Show note' }).click();
    await expect(banner.getAttribute('role')).resolves.toBe('status');
    await page.clock.runFor(3000);
    await page.getByRole('button', { name: 'Show error' }).click();
    await expect(banner.getAttribute('class')).resolves.toBe('top-banner error');
    await expect(banner.getAttribute('role')).resolves.toBe('alert');
    await page.clock.runFor(8999);
    expect(await banner.count()).toBe(1);
    await page.clock.runFor(1);
    await banner.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await page.close();
  });

  it('closes at once with its button; the next message gets its own full time', async () => {
    const { page } = await openHarnessOnFakeClock();
    const banner = page.locator('.top-banner');
    await page.getByRole('button', { name: 'Show note' }).click();
    await page.clock.runFor(4000);
    await page.getByRole('button', { name: 'Dismiss message' }).click();
    await banner.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Show note' }).click();
    await page.clock.runFor(4999);
    expect(await banner.textContent()).toContain('A note');
    await page.clock.runFor(1);
    await banner.waitFor({ state: 'detached' });
    await page.close();
  });
  it('slides in unless the system asks for reduced motion', async () => {
    const { page } = await openHarness();
    const animation = async () => {
      await page.getByRole('button', { name: 'Show note' }).click();
      return page.locator('.top-banner').evaluate((el) => getComputedStyle(el).animationName);
    };
    expect(await animation()).toBe('banner-in');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    expect(await animation()).toBe('none');
    await page.close();
  });
});

describe('panel dialogs', () => {
  it('Escape closes only the topmost of two stacked dialogs, even when a field cancelled it', async () => {
    const { page, errors } = await openHarness();
    const first = page.getByRole('dialog', { name: 'First' });
    const second = page.getByRole('dialog', { name: 'Second' });
    await page.getByRole('button', { name: 'Open first dialog' }).click();
    await page.getByRole('button', { name: 'Open second dialog' }).click();
    await page.getByLabel('Cancels Escape').focus();
    await page.keyboard.press('Escape');
    await second.waitFor({ state: 'detached' });
    expect(await first.isVisible()).toBe(true);
    await page.keyboard.press('Escape');
    await first.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await page.close();
  });

  it('closes on a click beside it, not on a click inside', async () => {
    const { page } = await openHarness();
    const first = page.getByRole('dialog', { name: 'First' });
    await page.getByRole('button', { name: 'Open first dialog' }).click();
    await first.getByRole('heading', { name: 'First' }).click();
    expect(await first.isVisible()).toBe(true);
    await page.locator('.modal-backdrop').click({ position: { x: 5, y: 5 } });
    await first.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Open first dialog' }).click();
    await first.getByRole('button', { name: 'Close' }).click();
    await first.waitFor({ state: 'detached' });
    await page.close();
  });
});

describe('full screen', () => {
  it('F11 toggles full screen from a text field without changing its text', async () => {
    const { page, errors } = await openHarness();
    const field = page.getByLabel('Harness text');
    await field.fill('Dear diary');
    await field.focus();
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    const bar = page.getByRole('toolbar', { name: 'Full screen' });
    await bar.waitFor({ state: 'attached' });
    expect(await bar.getAttribute('class')).toBe('fs-bar');
    await page.locator('.fs-hot').hover();
    await page.locator('.fs-bar.show').waitFor();
    expect(await bar.textContent()).toContain('Quillhaven: Folioverse');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await bar.waitFor({ state: 'detached' });
    expect(await field.inputValue()).toBe('Dear diary');
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe('reduced motion setting', () => {
  it('is stored as "1" and "0" and read back at start', async () => {
    const { page } = await openHarness();
    const box = page.getByLabel('Reduce animations');
    expect(await box.isChecked()).toBe(false);
    await box.check();
    expect(await page.evaluate(() => localStorage.getItem('reduceMotion'))).toBe('1');
    await page.reload();
    expect(await page.getByLabel('Reduce animations').isChecked()).toBe(true);
    await page.getByLabel('Reduce animations').uncheck();
    expect(await page.evaluate(() => localStorage.getItem('reduceMotion'))).toBe('0');
    await page.close();
  });

  it('starts off and still switches when local storage throws', async () => {
    const { page, errors } = await openHarness((p) =>
      p.addInitScript(() => {
        const refuse = () => {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        };
        Storage.prototype.getItem = refuse;
        Storage.prototype.setItem = refuse;
      }),
    );
    const box = page.getByLabel('Reduce animations');
    expect(await box.isChecked()).toBe(false);
    await box.check();
    expect(await box.isChecked()).toBe(true);
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe('stylesheet', () => {
  it('makes every shared button at least 44 px square on a touch screen', async () => {
    const context = await browser.newContext({ hasTouch: true });
    const page = await context.newPage();
    await page.goto(appUrl('/?harness'));
    await page.getByRole('button', { name: 'Open first dialog' }).click();
    const sizes = await page.evaluate(() =>
      [...document.querySelectorAll('.btn, .link-btn, .icon-btn')].map((el) => {
        const box = el.getBoundingClientRect();
        return { name: el.className, small: box.width < 44 || box.height < 44 };
      }),
    );
    expect(new Set(sizes.map((s) => s.name))).toEqual(new Set(['btn', 'link-btn', 'icon-btn']));
    expect(sizes.filter((s) => s.small)).toEqual([]);
    await context.close();
  });

  it('loads every one of the 57 font faces from the app origin alone', async () => {
    const page = await browser.newPage();
    const requests: string[] = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(appUrl('/'));
    await page.getByTestId('home-screen').waitFor();
    const faces = await page.evaluate(async () => {
      const all = [...document.fonts];
      await Promise.allSettled(all.map((face) => face.load()));
      return all.map((f) => ({ name: `${f.family} ${f.weight} ${f.style}`, status: f.status, display: f.display }));
    });
    expect(faces).toHaveLength(57);
    expect(faces.filter((f) => f.status !== 'loaded' || f.display !== 'swap')).toEqual([]);
    expect(new Set(faces.map((f) => f.name.split(' ').slice(0, -2).join(' '))).size).toBe(51);
    const origin = new URL(appUrl('/')).origin;
    expect(requests.filter((url) => new URL(url).origin !== origin)).toEqual([]);
    expect(requests.filter((url) => url.endsWith('.woff2'))).toHaveLength(57);
    await page.close();
  });

  it('gives each of the nine themes its colours, and an unknown id none', async () => {
    const page = await browser.newPage();
    await page.goto(appUrl('/'));
    await page.getByTestId('home-screen').waitFor();
    const read = (theme: string) =>
      page.evaluate((id) => {
        const element = document.createElement('div');
        element.dataset.theme = id;
        document.body.append(element);
        const style = getComputedStyle(element);
        const names = ['--cover-bg', '--cover-text', '--paper-bg', '--paper-line', '--spine-shadow'];
        const values = names.map((name) => style.getPropertyValue(name).trim());
        element.remove();
        return values;
      }, theme);
    // cover-bg stops, cover-text, paper-bg, paper-line, spine-shadow
    const themes: Record<string, string[]> = {
      classic: ['#6b3a2e 0%, #4a2620 60%, #3a1d18 100%', '#f1e2c8', '#faf3e2', '#5e4a2a2e', '#28180a8c'],
      minimal: ['#2b2d33 0%, #1a1b1f 70%', '#f2f2f0', '#fdfdfc', '#1e1e1e14', '#00000059'],
      vintage: ['#4a3a2a 0%, #2f2418 65%, #221a12 100%', '#ead9b8', '#ecdcb8', '#553e1b40', '#1e120699'],
      forest: ['#2f4a34 0%, #203424 60%, #172619 100%', '#e3ecdc', '#faf6ea', '#354a2a2e', '#0a140a8c'],
      ocean: ['#1e4b52 0%, #143338 65%, #0d2226 100%', '#dff2f2', '#f6fbfb', '#143c4124', '#0414168c'],
      berry: ['#5a2242 0%, #3c162c 65%, #28101d 100%', '#f3dcec', '#fbf3f6', '#5a224229', '#1e08148c'],
      slate: ['#3d3d3d 0%, #262626 65%, #181818 100%', '#ececec', '#f7f6f3', '#1e1e1e1f', '#00000080'],
      sunset: ['#7a3d1f 0%, #5c2c15 60%, #3f1d0d 100%', '#fbe4cc', '#fdf2e2', '#78461e2e', '#2310048c'],
      mustard: ['#785c0e 0%, #6b520d 60%, #4a3808 100%', '#fdf1c9', '#fdf6dc', '#5a461429', '#00000080'],
    };
    for (const [theme, [stops, ...rest]] of Object.entries(themes)) {
      expect(await read(theme), theme).toEqual([`linear-gradient(160deg, ${stops})`, ...rest]);
    }
    expect(await read('rainbow')).toEqual(['', '', '', '', '']);
    await page.close();
  });
});

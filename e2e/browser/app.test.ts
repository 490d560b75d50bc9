import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

describe('the built app in a plain browser', () => {
  it.each(['/', '/index.html', '/some/deep/path'])('answers %s with the start page and its home screen', async (path) => {
    const page = await browser.newPage();
    const errors = collectErrors(page);
    await page.goto(appUrl(path));
    // The screens load as their own chunk after the main script.
    await expect(page.locator('.home-title').textContent()).resolves.toBe('My Notebooks');
    const loaded = await page.evaluate(() =>
      performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname),
    );
    expect(loaded.filter((p) => /^\/assets\/index-[\w-]+\.css$/.test(p))).toHaveLength(1);
    expect(loaded.filter((p) => /^\/assets\/.+\.js$/.test(p)).length).toBeGreaterThanOrEqual(2);
    expect(await page.title()).toBe('Quillhaven: Folioverse');
    expect(errors).toEqual([]);
    await page.close();
  });

  it('carries the policy with one hash source per loaded script', async () => {
    const page = await browser.newPage();
    await page.goto(appUrl('/'));
    // Lazy chunks load after the load event: count scripts once one has run.
    await page.getByTestId('home-screen').waitFor();
    const policy = await page.evaluate(
      () => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? '',
    );
    const scripts = await page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .map((e) => new URL(e.name).pathname)
        .filter((p) => p.endsWith('.js')),
    );
    const hashes = /script-src ([^;]*)/.exec(policy)![1].split(' ').filter((s) => s.startsWith("'sha256-"));
    expect(scripts.length).toBeGreaterThanOrEqual(2);
    expect(hashes.length).toBeGreaterThanOrEqual(scripts.length);
    const blocked = await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__inline = 1';
      document.body.append(script);
      return (window as unknown as { __inline?: number }).__inline === undefined;
    });
    expect(blocked).toBe(true);
    await page.close();
  });
});

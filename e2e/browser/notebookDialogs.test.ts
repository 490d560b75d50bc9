import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openNotebook, type OpenNotebook } from '../support/notebookView';

// The open notebook's navigation dialogs and its menu, on the real view and store.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);
const spread = (nb: OpenNotebook) => nb.page.evaluate(() => window.__folioNotebookView!.spread());
const dialog = (nb: OpenNotebook) => nb.page.locator('.panel[role="dialog"]');
const nav = (nb: OpenNotebook, name: string) => nb.page.locator('.bottom-bar').getByRole('button', { name, exact: true });

describe('contents and bookmarks', () => {
  it('lists titled and bookmarked pages and goes to the one chosen', async () => {
    const nb = await openNotebook(browser, {
      pages: blank(10),
      details: { 3: { title: 'Trip', showTitle: true }, 4: { bookmarked: true }, 5: { title: '   ' }, 7: { title: 'Home', bookmarked: true } },
    });
    await nav(nb, 'Contents').click();
    expect(await dialog(nb).locator('.toc button').allTextContents()).toEqual(['Trip3', 'Home7']);
    await dialog(nb).getByRole('button', { name: /Home/ }).click();
    await nb.spreadShown(3);
    expect(await dialog(nb).count()).toBe(0);
    await nav(nb, 'Bookmarks').click();
    expect(await dialog(nb).locator('.toc-title').allTextContents()).toEqual(['Page 4 — Untitled', 'Page 7 — Home']);
    await dialog(nb).getByRole('button', { name: 'Page 4 — Untitled' }).click();
    await nb.spreadShown(1);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('shows the hints when nothing has a title or a bookmark', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nav(nb, 'Contents').click();
    expect(await dialog(nb).locator('p.dim').textContent()).toBe('Entries with a title appear here automatically.');
    await nb.page.keyboard.press('Escape');
    await nav(nb, 'Bookmarks').click();
    expect(await dialog(nb).locator('p.dim').textContent()).toBe("No bookmarks yet. Click the ribbon on a page's top edge.");
    await nb.context.close();
  });
});

describe('go to page', () => {
  it.each([
    ['0', 0, true],
    ['11', 0, true],
    ['', 0, true],
    ['7', 3, false],
  ])('with %j shows spread %i (dialog still open: %s)', async (value, k, open) => {
    const nb = await openNotebook(browser, { pages: blank(10) });
    await nav(nb, 'Go To').click();
    const input = dialog(nb).getByLabel('Page number');
    expect(await input.getAttribute('placeholder')).toBe('1–10');
    await input.fill(value);
    await input.press('Enter');
    // A turn takes the view's lock within the key's own handler: none has started.
    if (open) expect(await nb.page.evaluate(() => window.__folioNotebookView!.turning())).toBe(false);
    else await nb.spreadShown(k);
    expect(await spread(nb)).toBe(k);
    expect(await dialog(nb).count()).toBe(open ? 1 : 0);
    await nb.context.close();
  });
});

describe('search', () => {
  it('opens by Mod+F over Contents, finds pages, and leaves the Edit menu undo to the field', async () => {
    const nb = await openNotebook(browser, {
      pages: ['<p>apple tree</p>', '<p>pear</p>', '<p>an apple pie</p>', ''],
      details: { 1: { date: '2024-03-05' }, 3: { title: 'Baking' } },
    }, { timezoneId: 'America/Los_Angeles', locale: 'en-GB' });
    await nav(nb, 'Contents').click();
    await nb.page.keyboard.press('Control+f');
    await expect.poll(() => dialog(nb).getAttribute('aria-label')).toBe('Search');
    const input = dialog(nb).getByLabel('Search notebook');
    await input.pressSequentially('apple');
    await expect.poll(() => dialog(nb).locator('.results button').count()).toBe(2);
    expect(await dialog(nb).locator('p.dim').first().textContent()).toBe('2 results');
    expect(await dialog(nb).locator('.results button .dim').allTextContents()).toEqual(['5 March 2024 · Page 1', ' · Page 3']);
    // The Edit menu's undo goes to the search field, not the journal.
    const taken = await nb.page.evaluate(() => !window.dispatchEvent(new CustomEvent('qh-undo-redo', { detail: 'undo', cancelable: true })));
    expect(taken).toBe(false);
    await dialog(nb).getByRole('button', { name: /Baking/ }).click();
    await nb.spreadShown(1);
    await nb.context.close();
  });
});

describe('the notebook menu', () => {
  it('stores Relaxed spacing with rules 40 px apart, narrow margins, no ruled lines, and closes the notebook', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
    expect(await dialog(nb).getAttribute('aria-label')).toBe('Notebook');
    expect(await dialog(nb).getByRole('button', { name: 'Save a backup file of this notebook' }).isEnabled()).toBe(true);
    await dialog(nb).getByLabel('Line spacing').selectOption({ label: 'Relaxed' });
    await dialog(nb).getByLabel('Margins').selectOption({ label: 'Narrow' });
    const ruled = dialog(nb).getByLabel('Show ruled lines');
    expect(await ruled.isChecked()).toBe(true);
    await ruled.uncheck();
    const stored = () =>
      nb.page.evaluate(async (id) => {
        const n = await window.__folioStore!.db.notebooks.get(id);
        return [n?.lineSpacing, n?.marginInset, n?.showRuledLines];
      }, nb.notebookId);
    await expect.poll(stored).toEqual([1.25, -16, false]);
    expect(await nb.side('left').evaluate((e) => getComputedStyle(e).getPropertyValue('--line-unit'))).toBe('40px');
    expect(await dialog(nb).locator('.menu-version').textContent()).toBe('Quillhaven: Folioverse · Version 1.0.9');
    await dialog(nb).getByRole('button', { name: 'Close notebook' }).click();
    await nb.page.waitForFunction(() => !window.__folioNotebookView);
    // The cover's code may still be on its way on a busy machine.
    await nb.page.getByTestId('cover-screen').waitFor();
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

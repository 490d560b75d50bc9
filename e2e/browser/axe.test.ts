import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { axeFaults, type AxeFault } from '../support/axe';
import { launchBrowser } from '../support/browser';
import { addNotebooks, openApp } from '../support/homeApp';
import { openNotebook } from '../support/notebookView';

// axe-core on each screen and on every dialog and popover reachable from it,
// in Debian's Chromium: none may break a rule.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const THEMES = ['classic', 'minimal', 'vintage', 'forest', 'ocean', 'berry', 'slate', 'sunset', 'mustard'];

/** Opens a state with `open`, records what axe finds there, and closes it with Escape. */
async function check(page: Page, found: Record<string, AxeFault[]>, name: string, open: () => Promise<unknown>, close = true) {
  await open();
  const faults = await axeFaults(page);
  if (faults.length > 0) found[name] = faults;
  if (close) await page.keyboard.press('Escape');
}

describe('axe-core', () => {
  it('finds nothing on the home screen, its menu and its dialogs', async () => {
    const { context, page, errors } = await openApp(browser);
    const ids = await addNotebooks(
      page,
      THEMES.map((theme, i) => ({ title: `Book ${i + 1} ${theme}`, owner: i % 2 ? 'Ann' : '' })),
    );
    await page.evaluate(
      async ([list, themes]) => {
        for (const [i, id] of list.entries()) await window.__folioStore.updateNotebook(id, { theme: themes[i] });
        await window.__folioStore.trashNotebook(list[0]);
      },
      [ids, THEMES] as const,
    );
    await page.locator('.mini-cover[data-theme="mustard"]').waitFor();
    const found: Record<string, AxeFault[]> = {};
    const button = (name: string | RegExp) => page.getByRole('button', { name }).first();
    const menuItem = (name: RegExp) => page.getByRole('menuitem', { name }).click();
    const dialog = () => page.locator('[role="dialog"], [role="alertdialog"]').first().waitFor();

    await check(page, found, 'shelf', async () => {}, false);
    await check(page, found, 'menu', () => button(/Menu/).click());
    await check(page, found, 'new notebook', async () => {
      await button('Create new notebook').click();
      await dialog();
    });
    await check(page, found, 'rename', async () => {
      await button('Rename').click();
      await dialog();
    });
    await check(page, found, 'delete', async () => {
      await button('Delete').click();
      await dialog();
    });
    await check(page, found, 'trash', async () => {
      await button(/Menu/).click();
      await menuItem(/^Trash/);
      await dialog();
    });
    await check(page, found, 'help', async () => {
      await button(/Menu/).click();
      await menuItem(/^Help/);
      await dialog();
    });
    await check(page, found, 'notebooks folder', async () => {
      await button(/Menu/).click();
      await menuItem(/^Notebooks folder/);
      await dialog();
    });
    await check(page, found, 'drive', async () => {
      await button(/Menu/).click();
      await menuItem(/^Google Drive backup/);
      await dialog();
    });
    await check(
      page,
      found,
      'selection mode',
      async () => {
        await button('Select').click();
        await page.locator('.mini-cover:not(.new)').nth(0).click();
        await page.locator('.mini-cover:not(.new)').nth(1).click();
      },
      false,
    );
    const bar = page.getByRole('toolbar', { name: 'Selected notebooks' });
    for (const [name, action] of [
      ['merge', 'Merge…'],
      ['print notebooks', 'Print…'],
      ['delete picked', 'Delete'],
    ]) {
      await check(page, found, name, async () => {
        await bar.getByRole('button', { name: action, exact: true }).click();
        await dialog();
      });
    }
    expect(found).toEqual({});
    expect(errors).toEqual([]);
    await context.close();
  });

  it('finds nothing on the cover, the spread, its dialogs and the toolbar’s popovers', async () => {
    const shape = { id: 'sq', kind: 'star', x: 100, y: 200, width: 80, height: 60, color: '#2a2a2a', rotation: 0, wrap: false };
    const note = { ...shape, id: 'nt', kind: 'note', x: 300, text: 'hi', fill: '#fff3a3' };
    const nb = await openNotebook(browser, {
      pages: ['<p>one <a href="https://example.org">link</a></p>', '<ul><li>two</li></ul>', '<p>three</p>', '<p>four</p>'],
      details: { 1: { date: '2024-03-05', showTags: true, tags: ['sea'], shapes: [shape, note], bookmarked: true } },
    });
    await nb.spreadShown(0);
    const { page } = nb;
    const found: Record<string, AxeFault[]> = {};
    const button = (name: string) => page.getByRole('button', { name, exact: true }).first();
    const dialog = () => page.locator('[role="dialog"], [role="alertdialog"]').first().waitFor();

    for (const theme of THEMES) {
      await page.evaluate((t) => document.querySelector('.notebook-stage')!.setAttribute('data-theme', t), theme);
      await check(page, found, `spread ${theme}`, async () => {}, false);
    }
    await page.evaluate(() => document.querySelector('.notebook-stage')!.setAttribute('data-theme', 'classic'));
    await check(page, found, 'selected shape', () => nb.side('left').locator('.placed-shape').first().click());
    for (const name of ['Contents', 'Search', 'Bookmarks', 'Go To', 'Print / PDF', 'Notebook menu']) {
      await check(page, found, name, async () => {
        await button(name).click();
        await dialog();
      });
    }
    await nb.text(1).click();
    for (const [name, pop] of [
      ['Text color', '.color-pop'],
      ['Highlighter', '.highlight-pop'],
      ['Page details', '.page-info-pop'],
      ['Insert link', '.link-pop'],
      ['Insert table', '.table-pop'],
      ['Insert shape', '.shape-pop'],
      ['Insert emoji', '.emoji-pop'],
    ]) {
      await check(page, found, name, async () => {
        await button(name).click();
        await page.locator(pop).waitFor();
      });
    }

    await page.locator('.top-bar .link-btn').click();
    await page.locator('.cover-outside').waitFor();
    for (const theme of THEMES) {
      await page.evaluate((t) => document.querySelector('.cover-stage')!.setAttribute('data-theme', t), theme);
      await check(page, found, `cover ${theme}`, async () => {}, false);
    }
    expect(found).toEqual({});
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

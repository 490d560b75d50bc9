import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { appUrl, launchBrowser } from '../support/browser';
import { addNotebooks, openApp } from '../support/homeApp';
import { openNotebook } from '../support/notebookView';

// Where the keyboard focus goes: into every dialog when it opens, round and
// round inside it with Tab, back to the control that opened it on Escape, and
// never to the page body after a popover, a page turn, an inserted shape or a
// change of screen.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const POLL = { timeout: 5000 };
const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);

/** Whether `locator`'s element is the focused one. */
const isFocused = (locator: Locator) => locator.evaluate((el) => el === document.activeElement);

/** The focused element, told apart well enough to read a failure. */
const focusedElement = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return 'body';
    const name = el.getAttribute('aria-label') ?? el.textContent?.trim().slice(0, 30) ?? '';
    return `${el.tagName.toLowerCase()} ${name}`;
  });

/** Remembers the focused element in the page, to compare with later. */
const rememberFocused = (page: Page) =>
  page.evaluate(() => {
    (window as unknown as { remembered: Element | null }).remembered = document.activeElement;
  });
const rememberedIsFocused = (page: Page) =>
  page.evaluate(() => (window as unknown as { remembered: Element | null }).remembered === document.activeElement);

/** The label of the dialog holding the focus, or null when the focus is outside every dialog. */
const focusedDialog = (page: Page) =>
  page.evaluate(() => document.activeElement?.closest('[role="dialog"], [role="alertdialog"]')?.getAttribute('aria-label') ?? null);

interface DialogCase {
  name: string;
  role?: 'dialog' | 'alertdialog';
  /** Opens the dialog the way a keyboard user does; the focus is then on the control that opened it. */
  open: (page: Page) => Promise<void>;
  /** The control that has the focus right after opening. */
  first: (dialog: Locator) => Locator;
}

/** Opens the dialog, goes round it both ways with Tab and closes it with Escape, checking the focus after each key. */
async function checkHoldsFocus(page: Page, c: DialogCase) {
  const dialog = page.locator(`[role="${c.role ?? 'dialog'}"][aria-label="${c.name}"]`);
  await c.open(page);
  await dialog.waitFor();
  expect(await dialog.getAttribute('aria-modal')).toBe('true');
  await expect.poll(() => isFocused(c.first(dialog)), POLL).toBe(true);
  const stops = await dialog.evaluate(
    (box) => box.querySelectorAll('button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea, [tabindex="0"]').length,
  );
  for (const key of ['Tab', 'Shift+Tab']) {
    const seen = new Set<string>();
    for (let i = 0; i < stops + 2; i++) {
      await page.keyboard.press(key);
      expect({ key, i, dialog: await focusedDialog(page) }).toEqual({ key, i, dialog: c.name });
      seen.add(await focusedElement(page));
    }
    // Round the dialog: every stop of a small one, yet only its own.
    expect(seen.size).toBeGreaterThanOrEqual(Math.min(stops, 2));
  }
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await expect.poll(() => rememberedIsFocused(page), POLL).toBe(true);
}

/** Puts the focus on `opener`, remembers it and presses Enter on it. */
async function pressOn(page: Page, opener: Locator) {
  await opener.focus();
  await rememberFocused(page);
  await page.keyboard.press('Enter');
}

/** Opens the home menu from its button by keyboard and chooses `item`; the menu's button is the opener. */
async function fromHomeMenu(page: Page, item: string) {
  await pressOn(page, page.locator('.menu-btn'));
  await page.getByRole('menuitem', { name: item }).focus();
  await page.keyboard.press('Enter');
}

/** Picks both notebooks of the shelf in selection mode and presses `action` of the selection bar by keyboard. */
async function fromSelectBar(page: Page, action: string) {
  await page.getByRole('button', { name: 'Select', exact: true }).click();
  for (const title of ['Trip', 'Work']) await page.getByTitle(`Select ${title}`, { exact: true }).click();
  await pressOn(page, page.getByRole('toolbar', { name: 'Selected notebooks' }).getByRole('button', { name: action, exact: true }));
}

const closeButton = (dialog: Locator) => dialog.getByRole('button', { name: 'Close', exact: true }).first();
const navButton = (page: Page, name: string) => page.locator('.bottom-bar').getByRole('button', { name, exact: true });

describe('dialogs of the notebook hold the focus', () => {
  const cases: DialogCase[] = [
    { name: 'Table of Contents', open: (page) => pressOn(page, navButton(page, 'Contents')), first: closeButton },
    { name: 'Bookmarks', open: (page) => pressOn(page, navButton(page, 'Bookmarks')), first: closeButton },
    { name: 'Search', open: (page) => pressOn(page, navButton(page, 'Search')), first: (d) => d.getByLabel('Search notebook') },
    { name: 'Go to page', open: (page) => pressOn(page, navButton(page, 'Go To')), first: (d) => d.getByLabel('Page number') },
    { name: 'Print & Export', open: (page) => pressOn(page, navButton(page, 'Print / PDF')), first: closeButton },
    { name: 'Notebook', open: (page) => pressOn(page, page.getByRole('button', { name: 'Notebook menu' })), first: closeButton },
  ];
  it.each(cases.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    const nb = await openNotebook(browser, { pages: blank(4), details: { 1: { title: 'Trip', showTitle: true, bookmarked: true } } });
    await checkHoldsFocus(nb.page, c);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('dialogs of the home screen hold the focus', () => {
  const shelfButton = (page: Page, name: string) =>
    page.locator('.shelf-item', { has: page.getByTitle('Open Trip', { exact: true }) }).getByRole('button', { name, exact: true });
  const cases: DialogCase[] = [
    {
      name: 'New notebook',
      open: (page) => pressOn(page, page.getByRole('button', { name: 'Create new notebook' })),
      first: (d) => d.getByLabel('Name'),
    },
    { name: 'Rename notebook', open: (page) => pressOn(page, shelfButton(page, 'Rename')), first: (d) => d.getByLabel('Notebook name') },
    {
      name: 'Delete notebook',
      role: 'alertdialog',
      open: (page) => pressOn(page, shelfButton(page, 'Delete')),
      first: (d) => d.getByRole('button', { name: 'Cancel' }),
    },
    { name: 'Merge notebooks', open: (page) => fromSelectBar(page, 'Merge…'), first: (d) => d.getByLabel('Name of the merged notebook') },
    { name: 'Print notebooks', open: (page) => fromSelectBar(page, 'Print…'), first: (d) => d.getByRole('button', { name: 'Close' }) },
    {
      name: 'Delete notebooks',
      role: 'alertdialog',
      open: (page) => fromSelectBar(page, 'Delete'),
      first: (d) => d.getByRole('button', { name: 'Cancel' }),
    },
    { name: 'Trash', open: (page) => fromHomeMenu(page, 'Trash'), first: closeButton },
    { name: 'Help and tutorial', open: (page) => fromHomeMenu(page, 'Help & tutorial'), first: closeButton },
    { name: 'Notebooks folder', open: (page) => fromHomeMenu(page, 'Notebooks folder…'), first: closeButton },
    { name: 'Google Drive', open: (page) => fromHomeMenu(page, 'Google Drive backup…'), first: closeButton },
    { name: 'Update', open: (page) => fromHomeMenu(page, 'Check for updates…'), first: closeButton },
  ];
  it.each(cases.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    const { context, page, errors } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Trip' }, { title: 'Work' }]);
    await page.getByTitle('Open Trip', { exact: true }).waitFor();
    await checkHoldsFocus(page, c);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('the name-clash prompt takes the focus, keeps it and stays on Escape', async () => {
    const { context, page } = await openApp(browser);
    const backup = await page.evaluate(async () => {
      const nb = await window.__folioStore.createNotebook('Trip', '', '', 'classic');
      return (await window.__folioStore.buildBackup(nb.id)).text();
    });
    await page.locator('.shelf-item').first().waitFor();
    await page
      .locator('input[type="file"][accept=".diary,application/json"]')
      .setInputFiles([{ name: 'Trip.diary', mimeType: 'application/json', buffer: Buffer.from(backup) }]);
    const prompt = page.getByRole('dialog', { name: 'A notebook with this name already exists' });
    await prompt.waitFor();
    expect(await prompt.getAttribute('aria-modal')).toBe('true');
    await expect.poll(() => focusedDialog(page), POLL).toBe('A notebook with this name already exists');
    for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Escape']) {
      await page.keyboard.press(key);
      expect({ key, dialog: await focusedDialog(page) }).toEqual({ key, dialog: 'A notebook with this name already exists' });
    }
    await prompt.getByRole('button', { name: 'Skip it' }).click();
    await context.close();
  });
});

describe('stacked dialogs', () => {
  it('Escape closes the top one and gives the focus back to its opener in the one below, then to the page', async () => {
    const page = await browser.newPage();
    await page.goto(appUrl('/?harness'));
    await page.getByTestId('shell-harness').waitFor();
    const first = page.getByRole('dialog', { name: 'First' });
    const openFirst = page.getByRole('button', { name: 'Open first dialog' });
    await openFirst.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => focusedDialog(page), POLL).toBe('First');
    const openSecond = first.getByRole('button', { name: 'Open second dialog' });
    await openSecond.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => focusedDialog(page), POLL).toBe('Second');
    await page.keyboard.press('Escape');
    await expect.poll(() => isFocused(openSecond), POLL).toBe(true);
    await page.keyboard.press('Escape');
    await first.waitFor({ state: 'detached' });
    await expect.poll(() => isFocused(openFirst), POLL).toBe(true);
    await page.close();
  });
});

describe('the focus never falls to the page body', () => {
  it('Escape from a toolbar popover goes back to its button', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nb.text(1).click();
    const toolbar = nb.page.getByRole('toolbar', { name: 'Formatting' });
    for (const name of ['Insert emoji', 'Insert shape', 'Insert table']) {
      const button = toolbar.getByRole('button', { name, exact: true });
      await button.focus();
      await nb.page.keyboard.press('Enter');
      await nb.page.locator('.tb-pop').waitFor();
      await nb.page.keyboard.press('Tab');
      await nb.page.keyboard.press('Escape');
      await nb.page.locator('.tb-pop').waitFor({ state: 'detached' });
      expect({ name, focused: await isFocused(button) }).toEqual({ name, focused: true });
    }
    await nb.context.close();
  });

  it('Next and Previous keep the focus across the turn; Previous gone off on the first spread hands it to Next', async () => {
    const nb = await openNotebook(browser, { pages: blank(6) });
    const turns = [
      ['Next →', 1, 'Next →'],
      ['Next →', 2, 'Next →'],
      ['← Previous', 1, '← Previous'],
      ['← Previous', 0, 'Next →'],
    ] as const;
    for (const [name, k, after] of turns) {
      await navButton(nb.page, name).focus();
      await nb.page.keyboard.press('Enter');
      await nb.spreadShown(k);
      await expect.poll(() => isFocused(navButton(nb.page, after)), POLL).toBe(true);
    }
    await nb.context.close();
  });

  it('an inserted shape takes the focus', async () => {
    const nb = await openNotebook(browser, { pages: blank(2) });
    await nb.text(1).click();
    await nb.page.getByRole('toolbar', { name: 'Formatting' }).getByRole('button', { name: 'Insert shape', exact: true }).click();
    await nb.page.locator('.shape-pop .shape-choice').first().click();
    await nb.side('left').locator('.placed-shape').waitFor();
    await expect.poll(() => isFocused(nb.side('left').locator('.placed-shape')), POLL).toBe(true);
    await nb.context.close();
  });

  it('a new screen takes the focus: the cover its first control, the notebook the caret on the page it opens at', async () => {
    const { context, page } = await openApp(browser, { reduceMotion: true });
    const [id] = await addNotebooks(page, [{ title: 'Diary' }]);
    await page.evaluate(async (nbId) => {
      await window.__folioStore.insertPage(nbId);
      await window.__folioStore.insertPage(nbId);
      await window.__folioStore.insertPage(nbId);
      await window.__folioStore.db.notebooks.update(nbId, { lastPage: 3 });
    }, id);
    const back = page.getByTestId('cover-screen').locator('.back');
    await page.getByTitle('Open Diary', { exact: true }).click();
    await expect.poll(() => isFocused(back), POLL).toBe(true);
    await page.getByRole('button', { name: 'Open Notebook' }).click();
    await expect.poll(() => isFocused(page.getByLabel('Page 3 text', { exact: true })), POLL).toBe(true);
    await page.locator('.top-bar .link-btn').click();
    await expect.poll(() => isFocused(back), POLL).toBe(true);
    await back.click();
    await expect.poll(() => isFocused(page.locator('.menu-btn')), POLL).toBe(true);
    await context.close();
  });
});

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser } from '../support/browser';
import { BROWSER_PLACES, HOST_PLACES, LABEL_PLACES, helpQuotes, labelShows, labelsAt, type Place } from '../support/helpLabels';
import { addNotebooks, openApp, type AppPage } from '../support/homeApp';
import { openNotebook, type OpenNotebook } from '../support/notebookView';

// The help dialog in the built app, and the label test: every label the help
// quotes is found where the table says it lives.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const POLL = { timeout: 15_000 };
/** A PNG of 120 by 80 pixels, drawn by the page. */
async function png(page: Page): Promise<{ name: string; mimeType: string; buffer: Buffer }> {
  const data = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 120;
    canvas.height = 80;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#3a7';
    context.fillRect(0, 0, 120, 80);
    return canvas.toDataURL('image/png').split(',')[1];
  });
  return { name: 'green.png', mimeType: 'image/png', buffer: Buffer.from(data, 'base64') };
}

/** The labels of `place` that the page does not show, polled until none is missing. */
async function expectLabelsAt(page: Page, place: Place) {
  const labels = labelsAt(place);
  expect(labels.length, place).toBeGreaterThan(0);
  const missing = async () => {
    const left: string[] = [];
    for (const label of labels) if (!(await page.evaluate(labelShows, label))) left.push(label);
    return left;
  };
  await expect.poll(missing, POLL).toEqual([]);
}

const menuButton = (page: Page) => page.locator('.menu-btn');
const menuItem = (page: Page, name: string) => page.getByRole('menuitem', { name });

describe('the help dialog', () => {
  it('loads on first opening from the home menu, and Escape closes it through the root', async () => {
    const app = await openApp(browser);
    const scripts: string[] = [];
    app.page.on('request', (request) => {
      if (request.resourceType() === 'script') scripts.push(request.url());
    });
    await menuButton(app.page).click();
    await menuItem(app.page, 'Help & tutorial').waitFor();
    expect(scripts.filter((url) => url.includes('HelpDialog'))).toEqual([]);

    await menuItem(app.page, 'Help & tutorial').click();
    const dialog = app.page.getByRole('dialog', { name: 'Help and tutorial' });
    await dialog.waitFor();
    expect(scripts.filter((url) => url.includes('HelpDialog'))).toHaveLength(1);
    // The menu closed before the dialog opened.
    expect(await app.page.locator('.home-menu').count()).toBe(0);
    expect(await dialog.getByRole('button', { name: 'Getting started' }).getAttribute('aria-expanded')).toBe('true');
    expect(await app.page.locator('.help-panel').evaluate((panel) => getComputedStyle(panel).width)).toBe('680px');

    await app.page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);

    // Opened again, it starts over with "Getting started" open.
    await menuButton(app.page).click();
    await menuItem(app.page, 'Help & tutorial').click();
    await dialog.getByRole('button', { name: 'Tables' }).click();
    await app.page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    await menuButton(app.page).click();
    await menuItem(app.page, 'Help & tutorial').click();
    expect(await dialog.getByRole('button', { name: 'Getting started' }).getAttribute('aria-expanded')).toBe('true');
    expect(await dialog.getByRole('button', { name: 'Tables' }).getAttribute('aria-expanded')).toBe('false');
    expect(app.errors).toEqual([]);
    await app.context.close();
  });
});

describe('the labels the help quotes', () => {
  it('each have a place, and every place in the table is still quoted', () => {
    const quoted = helpQuotes();
    const placed = Object.keys(LABEL_PLACES);
    expect(quoted.filter((label) => !placed.includes(label)), 'quoted without a place').toEqual([]);
    expect(placed.filter((label) => !quoted.includes(label)), 'placed but no longer quoted').toEqual([]);
    const places: readonly Place[] = [...BROWSER_PLACES, ...HOST_PLACES];
    for (const place of places) expect(labelsAt(place).length, place).toBeGreaterThan(0);
  });

  describe('on the home screen and the cover', () => {
    let app: AppPage;
    let diaryId: string;
    beforeAll(async () => {
      app = await openApp(browser);
      [diaryId] = await addNotebooks(app.page, [{ title: 'Diary' }, { title: 'Garden' }, { title: 'Old' }]);
    });
    afterAll(async () => {
      expect(app.errors).toEqual([]);
      await app.context.close();
    });
    const page = () => app.page;

    it('home', async () => {
      await page().locator('.mini-cover[title="Open Garden"]').waitFor();
      await expectLabelsAt(page(), 'home');
    });

    it('home menu', async () => {
      await menuButton(page()).click();
      await expectLabelsAt(page(), 'home menu');
      await page().keyboard.press('Escape');
      await expect.poll(() => page().locator('.home-menu').count()).toBe(0);
    });

    it('new notebook dialog', async () => {
      await page().locator('.mini-cover.new').click();
      await expectLabelsAt(page(), 'new notebook dialog');
      await page().keyboard.press('Escape');
      await expect.poll(() => page().locator('.modal').count()).toBe(0);
    });

    it('select bar', async () => {
      await page().getByRole('button', { name: 'Select', exact: true }).click();
      await page().locator('.mini-cover[title="Select Diary"]').click();
      await page().locator('.mini-cover[title="Select Garden"]').click();
      await expectLabelsAt(page(), 'select bar');
    });

    it('merge dialog', async () => {
      await page().getByRole('toolbar', { name: 'Selected notebooks' }).getByRole('button', { name: 'Merge\u2026' }).click();
      await expectLabelsAt(page(), 'merge dialog');
      await page().keyboard.press('Escape');
      await page().getByRole('button', { name: 'Done', exact: true }).click();
    });

    it('trash panel', async () => {
      await page().evaluate(async () => {
        const old = (await window.__folioStore.db.notebooks.toArray()).find((nb) => nb.title === 'Old')!;
        await window.__folioStore.trashNotebook(old.id);
      });
      await menuButton(page()).click();
      await menuItem(page(), 'Trash (1)').click();
      await expectLabelsAt(page(), 'trash panel');
      await page().keyboard.press('Escape');
      await expect.poll(() => page().getByRole('dialog', { name: 'Trash' }).count()).toBe(0);
    });

    it('name-clash prompt', async () => {
      const backup = await page().evaluate(async (id) => {
        const bytes = new Uint8Array(await (await window.__folioStore.buildBackup(id)).arrayBuffer());
        return [...bytes].map((b) => String.fromCharCode(b)).join('');
      }, diaryId);
      await page()
        .locator('input[type="file"][accept=".diary,application/json"]')
        .setInputFiles({ name: 'Diary.diary', mimeType: 'application/json', buffer: Buffer.from(backup, 'latin1') });
      await expectLabelsAt(page(), 'name-clash prompt');
      await page().getByRole('button', { name: 'Skip it' }).click();
    });

    it('cover', async () => {
      await page().locator('.mini-cover[title="Open Diary"]').click();
      await page().locator('main.cover-stage').waitFor();
      await expectLabelsAt(page(), 'cover');
    });

    it('cover with a picture', async () => {
      await page()
        .locator('.cover-picture-row input[type="file"]')
        .setInputFiles(await png(page()));
      await expectLabelsAt(page(), 'cover with a picture');
    });
  });

  describe('in the open notebook', () => {
    let nb: OpenNotebook;
    beforeAll(async () => {
      nb = await openNotebook(browser, { pages: ['<p>alpha beta gamma</p>', '<p>delta epsilon</p>'] });
    });
    afterAll(async () => {
      expect(nb.errors).toEqual([]);
      await nb.context.close();
    });
    const bar = () => nb.page.getByRole('toolbar', { name: 'Formatting' });
    const tool = (name: string) => bar().getByRole('button', { name, exact: true });
    /** Closes the open popover with Escape and waits until it is gone. */
    async function closePopover() {
      await nb.page.keyboard.press('Escape');
      await expect.poll(() => nb.page.locator('.tb-pop').count()).toBe(0);
    }

    it('notebook bars', async () => {
      await expectLabelsAt(nb.page, 'notebook bars');
    });

    it.each([
      ['page details popover', 'Page details'],
      ['link popover', 'Insert link'],
      ['emoji popover', 'Insert emoji'],
    ] as [Place, string][])('%s', async (place, button) => {
      await nb.text(1).click();
      await tool(button).click();
      await expectLabelsAt(nb.page, place);
      await closePopover();
    });

    it('colour popover', async () => {
      await nb.text(1).click();
      await tool('Text color').click();
      // The toolbar keeps the colour map open or closed between openings.
      const custom = nb.page.getByRole('button', { name: 'Custom color' });
      if ((await custom.getAttribute('aria-pressed')) !== 'true') await custom.click();
      await nb.page.locator('.custom-colour').waitFor();
      await expectLabelsAt(nb.page, 'colour popover');
      await closePopover();
    });

    it('table popover', async () => {
      await nb.text(2).click();
      await nb.page.keyboard.press('End');
      await tool('Insert table').click();
      await expectLabelsAt(nb.page, 'table popover');
    });

    it('table buttons', async () => {
      await nb.page.locator('.table-pop').getByRole('button', { name: 'Insert', exact: true }).click();
      await expectLabelsAt(nb.page, 'table buttons');
      await tool('Undo').click();
    });

    it('highlighter popover while armed', async () => {
      await nb.text(1).click();
      await tool('Highlighter').click();
      await nb.page.getByRole('button', { name: 'Yellow highlighter' }).click();
      await tool('Highlighter').click();
      await expectLabelsAt(nb.page, 'highlighter popover while armed');
      await nb.page.getByRole('button', { name: 'Stop highlighting' }).click();
    });

    it('pen controls', async () => {
      await tool('Pen').click();
      await expectLabelsAt(nb.page, 'pen controls');
      await tool('Pen').click();
    });

    it('picture in the text', async () => {
      await nb.text(2).click();
      await bar().locator('input[type="file"]').setInputFiles(await png(nb.page));
      // A picture just put in is selected, with its bar.
      await expectLabelsAt(nb.page, 'picture in the text');
    });

    it('picture fixed on the page', async () => {
      // The bar stands above the picture, where the page's box takes a
      // pointer's press first; the button's own click is what counts here.
      await nb.side('right').getByRole('button', { name: 'Fixed on page' }).evaluate((button) => (button as HTMLButtonElement).click());
      const placed = nb.side('right').locator('.placed-image img');
      await placed.waitFor();
      await placed.click();
      await expectLabelsAt(nb.page, 'picture fixed on the page');
    });

    it('selected shape', async () => {
      await tool('Insert shape').click();
      await nb.page.getByRole('button', { name: 'Insert Rectangle' }).click();
      const shape = nb.page.locator('.placed-shape').last();
      await shape.waitFor();
      await shape.click();
      await expectLabelsAt(nb.page, 'selected shape');
    });

    it('notebook menu', async () => {
      await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
      await expectLabelsAt(nb.page, 'notebook menu');
      await nb.page.keyboard.press('Escape');
      await expect.poll(() => nb.page.getByRole('dialog').count()).toBe(0);
    });

    it('print dialog with a booklet', async () => {
      await nb.page.getByRole('button', { name: 'Print / PDF' }).click();
      const dialog = nb.page.getByRole('dialog', { name: 'Print & Export' });
      await dialog.waitFor();
      await dialog.getByLabel('Booklet: two pages on each sheet, in the order for folding (PDF only)').check();
      await expectLabelsAt(nb.page, 'print dialog with a booklet');
      await nb.page.keyboard.press('Escape');
    });
  });
});

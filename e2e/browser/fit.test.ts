import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openApp } from '../support/homeApp';
import { openNotebook } from '../support/notebookView';

// Screens and dialogs at a small laptop's window and at the window's
// minimum size: everything in view, nothing to scroll sideways, and the
// interface's own font in every field.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const SIZES = [
  { width: 1280, height: 720 },
  { width: 960, height: 640 },
];

/** Whether the document can scroll sideways, or has been. */
const sideways = (page: Page) =>
  page.evaluate(() => document.scrollingElement!.scrollWidth > innerWidth || scrollX !== 0);

describe.each(SIZES)('at $width × $height', ({ width, height }) => {
  it('the Print & Export dialog with Booklet on shows its buttons and the whole printer choice', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] }, { viewport: { width, height } });
    await nb.page.locator('.bottom-bar').getByRole('button', { name: 'Print / PDF', exact: true }).click();
    const dialog = nb.page.getByRole('dialog', { name: 'Print & Export' });
    await dialog.getByText('Booklet: two pages on each sheet, in the order for folding (PDF only)').click();
    const view = await dialog.evaluate((panel) => {
      const shown = panel.getBoundingClientRect();
      const inView = (e: Element) => {
        const r = e.getBoundingClientRect();
        return r.top >= Math.max(0, shown.top) - 0.5 && r.bottom <= Math.min(innerHeight, shown.bottom) + 0.5 && r.left >= 0 && r.right <= innerWidth;
      };
      const printer = panel.querySelector<HTMLSelectElement>('select[aria-label="My printer"]')!;
      const style = getComputedStyle(printer);
      const context = document.createElement('canvas').getContext('2d')!;
      context.font = `${style.fontSize} ${style.fontFamily}`;
      const room = printer.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return {
        buttons: [...panel.querySelectorAll('.modal-actions button')].map((b) => [b.textContent, inView(b)]),
        printerChoiceWhole: context.measureText(printer.selectedOptions[0].text).width <= room,
      };
    });
    expect(view).toEqual({
      buttons: [
        ['Export as PDF', true],
        ['Print…', true],
      ],
      printerChoiceWhole: true,
    });
    expect(await sideways(nb.page)).toBe(false);
    await nb.context.close();
  });

  it('the emoji popover keeps inside the window without scrolling it, even when wider than its room', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] }, { viewport: { width, height } });
    // Emoji drawn wider than here, as the desktop's engine draws them.
    await nb.page.addStyleTag({ content: '.emoji-pop { width: 560px; }' });
    await nb.text(1).click();
    await nb.page.getByRole('toolbar', { name: 'Formatting' }).getByRole('button', { name: 'Insert emoji' }).click();
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Search emoji');
    const right = await nb.page.locator('.emoji-pop').evaluate((e) => e.getBoundingClientRect().right);
    expect(right).toBeLessThanOrEqual(width - 8);
    expect(await sideways(nb.page)).toBe(false);
    await nb.context.close();
  });
});

describe('form fields', () => {
  it('use the interface font: the shelf search and sort, a dialog name field, the emoji search', async () => {
    const family = (page: Page, selector: string) =>
      page.locator(selector).first().evaluate((e) => getComputedStyle(e).fontFamily.split(',')[0].replace(/"/g, '').trim());
    const { context, page } = await openApp(browser);
    expect(await family(page, '.home-search input')).toBe('Inter');
    expect(await family(page, 'select[aria-label="Sort notebooks"]')).toBe('Inter');
    await page.getByRole('button', { name: 'Create new notebook' }).click();
    expect(await family(page, '.modal input')).toBe('Inter');
    await context.close();

    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] });
    await nb.text(1).click();
    await nb.page.getByRole('toolbar', { name: 'Formatting' }).getByRole('button', { name: 'Insert emoji' }).click();
    expect(await family(nb.page, '.emoji-pop input')).toBe('Inter');
    expect(await family(nb.page, '.top-bar select')).toBe('Inter');
    await nb.context.close();
  });
});

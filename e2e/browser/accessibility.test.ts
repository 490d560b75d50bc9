import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { addNotebooks, openApp } from '../support/homeApp';
import { openNotebook } from '../support/notebookView';

// What assistive technology and users who ask for less motion get: the names,
// states and announcements of the notebook's controls, in Debian's Chromium.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

/** Starts recording every text a live region of the page takes, in order. */
async function recordAnnouncements(page: Page) {
  await page.evaluate(() => {
    const heard: string[] = [];
    const last = new Map<Element, string>();
    (window as unknown as { __heard: string[] }).__heard = heard;
    new MutationObserver((records) => {
      for (const record of records) {
        const node = record.target instanceof Element ? record.target : record.target.parentElement;
        const region = node?.closest('[aria-live], [role="status"], [role="alert"]');
        if (!region) continue;
        const text = region.textContent ?? '';
        if (text !== '' && last.get(region) !== text) heard.push(text);
        last.set(region, text);
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  return () => page.evaluate(() => [...(window as unknown as { __heard: string[] }).__heard]);
}

const blank = (n: number) => Array.from({ length: n }, (_, i) => `<p>page ${i + 1}</p>`);

describe('the system asking for reduced motion', () => {
  it('turns pages without the 3D flip while the user has not chosen otherwise', async () => {
    const nb = await openNotebook(browser, { pages: blank(6) }, { systemReducedMotion: true });
    await nb.spreadShown(0);
    await nb.page.evaluate(() => {
      const seen = { flipper: false };
      (window as unknown as { __flipSeen: typeof seen }).__flipSeen = seen;
      new MutationObserver(() => {
        if (document.querySelector('.flipper')) seen.flipper = true;
      }).observe(document.body, { childList: true, subtree: true });
    });
    await nb.page.getByRole('button', { name: 'Next →' }).click();
    await nb.spreadShown(1);
    expect(await nb.page.evaluate(() => (window as unknown as { __flipSeen: { flipper: boolean } }).__flipSeen.flipper)).toBe(false);
    await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
    expect(await nb.page.getByLabel('Reduce animations').isChecked()).toBe(true);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('keeps the stored choice over the system', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) }, {
      systemReducedMotion: true,
      initScript: () => localStorage.setItem('reduceMotion', '0'),
    });
    await nb.page.getByRole('button', { name: 'Notebook menu' }).click();
    expect(await nb.page.getByLabel('Reduce animations').isChecked()).toBe(false);
    await nb.context.close();
  });
});

describe('announcements', () => {
  it('reads "Saved" once after a burst of typing, the pages a turn shows and the search results', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.spreadShown(0);
    const heard = await recordAnnouncements(nb.page);
    await nb.text(1).click();
    await nb.page.keyboard.press('End');
    await nb.page.keyboard.type(' one two three four five six seven eight nine ten eleven twelve', { delay: 40 });
    await expect.poll(heard, { timeout: 15_000 }).toContain('Saved');
    await nb.page.locator('.save-state.saved').waitFor();
    expect((await heard()).filter((t) => /Sav/.test(t))).toEqual(['Saved']);

    await nb.page.getByRole('button', { name: 'Next →' }).click();
    await nb.spreadShown(1);
    await expect.poll(heard).toContain('Pages 3 and 4 of 4');

    await nb.page.getByRole('button', { name: 'Search', exact: true }).click();
    await nb.page.getByLabel('Search notebook').fill('twelve');
    await expect.poll(heard).toContain('1 result');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('the print dialog', () => {
  it('announces its status line, which stays the paragraph just before the buttons', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.spreadShown(0);
    const heard = await recordAnnouncements(nb.page);
    await nb.page.getByRole('button', { name: 'Print / PDF' }).click();
    const dialog = nb.page.getByRole('dialog', { name: 'Print & Export' });
    await dialog.getByText('Custom pages').click();
    await dialog.getByRole('button', { name: 'Export as PDF' }).click();
    await expect.poll(heard).toContain('Choose at least one valid page.');
    expect(
      await dialog.locator('.modal-actions').evaluate((e) => {
        const line = e.previousElementSibling!;
        return `${line.tagName} ${line.className}: ${line.textContent}`;
      }),
    ).toBe('P error-text: Choose at least one valid page.');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('names and states of controls', () => {
  it('names the ribbons for their pages, the numbered-list button with its text and the print range fields', async () => {
    const nb = await openNotebook(browser, { pages: blank(4) });
    await nb.spreadShown(0);
    const button = (name: string) => nb.page.getByRole('button', { name, exact: true });
    expect(await button('Bookmark page 1').count()).toBe(1);
    expect(await button('Bookmark page 2').count()).toBe(1);
    expect(await button('1. Numbered list').textContent()).toBe('1.');
    await button('Print / PDF').click();
    const dialog = nb.page.getByRole('dialog');
    expect(await dialog.getByRole('spinbutton', { name: 'From page', exact: true }).count()).toBe(1);
    expect(await dialog.getByRole('spinbutton', { name: 'To page', exact: true }).count()).toBe(1);
    await nb.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await nb.page.locator('.top-bar .link-btn').click();
    const styles = nb.page.getByRole('group', { name: 'Cover style' });
    const chosen = styles.getByRole('button', { pressed: true });
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D5} Classic']);
    await styles.getByRole('button', { name: /Vintage/ }).click();
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D9} Vintage']);
    expect(await styles.getByRole('button', { pressed: false }).count()).toBeGreaterThan(0);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('tells which theme the new notebook gets', async () => {
    const { context, page, errors } = await openApp(browser);
    await page.getByRole('button', { name: 'Create new notebook' }).click();
    const dialog = page.getByRole('dialog', { name: 'New notebook' });
    const chosen = dialog.getByRole('button', { pressed: true });
    expect(await chosen.allTextContents()).toEqual(['\u{1F4D5} Classic']);
    await dialog.getByRole('button', { name: /Forest/ }).click();
    await expect.poll(() => chosen.allTextContents()).toEqual(['\u{1F4D7} Forest']);
    expect(errors).toEqual([]);
    await context.close();
  });
});

/**
 * The contrast ratio of what `selector` draws (its text colour, or its
 * outline or its fill) over the element's ground: the page's paper,
 * or for a cover the lightest colour of its gradient. The element's own
 * opacity and that of its ancestors count.
 */
const contrastIn = (page: Page, selector: string, ground: string, part: 'text' | 'outline' | 'fill' = 'text') =>
  page.evaluate(
    async ([sel, groundSel, what]) => {
      const parse = (css: string) => {
        const m = css.match(/rgba?\(([^)]+)\)/);
        if (!m) return null;
        const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
        return { r, g, b, a };
      };
      const lum = ({ r, g, b }: { r: number; g: number; b: number }) => {
        const lin = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
      };
      const el = document.querySelector<HTMLElement>(sel)!;
      // Colours settle once the element's transitions have run.
      await Promise.all(el.getAnimations().map((a) => a.finished.catch(() => {})));
      const groundEl = document.querySelector<HTMLElement>(groundSel)!;
      const gs = getComputedStyle(groundEl);
      const stops = [...gs.backgroundImage.matchAll(/rgba?\([^)]+\)/g)].map((m) => parse(m[0])!).filter((c) => c.a === 1);
      const grounds = stops.length > 0 ? stops : [parse(gs.backgroundColor)!];
      const ground = grounds.reduce((a, b) => (lum(a) >= lum(b) ? a : b));
      const s = getComputedStyle(el);
      const ink = parse(what === 'outline' ? s.outlineColor : what === 'fill' ? s.backgroundColor : s.color)!;
      let alpha = ink.a;
      for (let e: HTMLElement | null = el; e && e !== groundEl; e = e.parentElement) alpha *= Number(getComputedStyle(e).opacity);
      const seen = { r: ink.r * alpha + ground.r * (1 - alpha), g: ink.g * alpha + ground.g * (1 - alpha), b: ink.b * alpha + ground.b * (1 - alpha) };
      const [hi, lo] = [lum(seen), lum(ground)].sort((a, b) => b - a);
      return {
        ratio: Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100,
        outline: what === 'outline' ? `${s.outlineStyle} ${s.outlineWidth}` : '',
      };
    },
    [selector, ground, part] as const,
  );

const THEMES = ['classic', 'minimal', 'vintage', 'forest', 'ocean', 'berry', 'slate', 'sunset', 'mustard'];

describe('contrast in every theme', () => {
  it('keeps the paper’s date, tags and page number readable and its focus ring and selected object visible', async () => {
    const shape = { id: 'sq', kind: 'rectangle', x: 100, y: 200, width: 80, height: 60, color: '#2a2a2a', rotation: 0, wrap: false };
    const nb = await openNotebook(browser, {
      pages: ['<p>one</p>', '<p>two</p>'],
      details: { 1: { date: '2024-03-05', showDate: true, showTags: true, tags: ['sea'], shapes: [shape] } },
    });
    await nb.spreadShown(0);
    const paper = '.spread .page.left';
    const low: string[] = [];
    for (const theme of THEMES) {
      await nb.page.evaluate((t) => document.querySelector('.notebook-stage')!.setAttribute('data-theme', t), theme);
      for (const [what, selector] of [
        ['date', `${paper} .date-fields`],
        ['tags', `${paper} .page-tags`],
        ['page number', `${paper} .page-number`],
      ]) {
        const { ratio } = await contrastIn(nb.page, selector, paper);
        if (ratio < 4.5) low.push(`${theme} ${what} ${ratio}`);
      }
    }
    // Reached from the page's text by the keyboard: the remove button of the
    // row above it shows the ring; the ribbon after it, clipped to its shape,
    // shows itself in full instead.
    await nb.text(1).click();
    await nb.page.keyboard.press('Shift+Tab');
    const remove = nb.side('left').locator('.meta-x:focus');
    expect(await remove.evaluate((e) => e === document.activeElement && e.matches(':focus-visible'))).toBe(true);
    for (const theme of THEMES) {
      await nb.page.evaluate((t) => document.querySelector('.notebook-stage')!.setAttribute('data-theme', t), theme);
      const ring = await contrastIn(nb.page, `${paper} .meta-x:focus`, paper, 'outline');
      if (ring.ratio < 3) low.push(`${theme} focus ring ${ring.ratio}`);
    }
    await nb.text(1).click();
    const ribbon = nb.side('left').locator('.ribbon-btn');
    for (let i = 0; i < 15 && !(await ribbon.evaluate((e) => e === document.activeElement)); i++) await nb.page.keyboard.press('Tab');
    expect(await ribbon.evaluate((e) => e.matches(':focus-visible'))).toBe(true);
    for (const theme of THEMES) {
      await nb.page.evaluate((t) => document.querySelector('.notebook-stage')!.setAttribute('data-theme', t), theme);
      const { ratio } = await contrastIn(nb.page, `${paper} .ribbon-btn`, paper, 'fill');
      if (ratio < 3) low.push(`${theme} focused ribbon ${ratio}`);
    }
    await nb.side('left').locator('.placed-shape').click();
    await nb.side('left').locator('.placed-shape.selected').waitFor();
    await nb.side('left').locator('.placed-shape').focus();
    for (const theme of THEMES) {
      await nb.page.evaluate((t) => document.querySelector('.notebook-stage')!.setAttribute('data-theme', t), theme);
      const ring = await contrastIn(nb.page, `${paper} .placed-shape.selected`, paper, 'outline');
      if (ring.ratio < 3) low.push(`${theme} selected object ${ring.ratio}`);
    }
    expect(low).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('keeps the cover’s labels readable and shows where its title, owner and date have the focus', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] });
    await nb.page.locator('.top-bar .link-btn').click();
    const cover = '.cover-outside';
    await nb.page.locator(cover).waitFor();
    const low: string[] = [];
    const fields = [
      ['title', '.cover-title'],
      ['owner', '.cover-field textarea'],
      ['date', '.cover-field .date-field'],
    ];
    for (const theme of THEMES) {
      await nb.page.evaluate((t) => document.querySelector('.cover-stage')!.setAttribute('data-theme', t), theme);
      for (const [what, selector] of [
        ['label', '.cover-field > span'],
        ['last opened', '.cover-last'],
        ['open button', '.cover-open'],
      ]) {
        const { ratio } = await contrastIn(nb.page, selector, cover);
        if (ratio < 4.5) low.push(`${theme} ${what} ${ratio}`);
      }
      for (const [what, selector] of fields) {
        await nb.page.locator(selector).first().focus();
        const ring = await contrastIn(nb.page, `${selector}:focus`, cover, 'outline');
        if (ring.ratio < 3 || !/^solid [2-9]/.test(ring.outline)) low.push(`${theme} ${what} focus ${ring.outline} ${ring.ratio}`);
      }
    }
    expect(low).toEqual([]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('keeps the shelf covers’ owner and dates readable', async () => {
    const { context, page, errors } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Summer Journal', owner: 'Ann' }]);
    const cover = '.mini-cover:not(.new)';
    await page.locator(`${cover} .mini-cover-owner`).waitFor();
    const low: string[] = [];
    for (const theme of THEMES) {
      await page.evaluate(([sel, t]) => document.querySelector(sel)!.setAttribute('data-theme', t), [cover, theme] as const);
      for (const [what, selector] of [
        ['owner', `${cover} .mini-cover-owner`],
        ['dates', `${cover} .mini-cover-meta`],
      ]) {
        const { ratio } = await contrastIn(page, selector, cover);
        if (ratio < 4.5) low.push(`${theme} ${what} ${ratio}`);
      }
    }
    expect(low).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('keeps a dialog’s error text readable on the dialog', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] });
    await nb.spreadShown(0);
    await nb.page.getByRole('button', { name: 'Print / PDF' }).click();
    const dialog = nb.page.getByRole('dialog', { name: 'Print & Export' });
    await dialog.getByText('Custom pages').click();
    await dialog.getByRole('button', { name: 'Export as PDF' }).click();
    await dialog.locator('.error-text').waitFor();
    expect((await contrastIn(nb.page, '.panel .error-text', '.panel')).ratio).toBeGreaterThanOrEqual(4.5);
    await nb.context.close();
  });
});

describe('keys in menus and grids', () => {
  const active = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement as HTMLElement | null;
      return el ? `${el.getAttribute('role') ?? el.tagName.toLowerCase()}:${el.textContent?.trim() ?? ''}` : '';
    });

  it('moves through the home menu with the arrow keys and gives the focus back to its button on Escape', async () => {
    const { context, page, errors } = await openApp(browser);
    const button = page.getByRole('button', { name: /Menu/ });
    await button.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => active(page)).toMatch(/^menuitem:Restore from a backup folder…/);
    // "Save all notebooks to a folder…" is off with an empty shelf: skipped.
    await page.keyboard.press('ArrowDown');
    expect(await active(page)).toMatch(/^menuitem:Notebooks folder…/);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await active(page)).toMatch(/^menuitemcheckbox:/);
    expect(await page.evaluate(() => document.activeElement?.closest('label')?.textContent?.trim())).toBe('Reduce animations');
    await page.keyboard.press('ArrowUp');
    expect(await active(page)).toMatch(/^menuitem:Google Drive backup…/);
    await page.keyboard.press('Home');
    expect(await active(page)).toMatch(/^menuitem:Restore from a backup folder…/);
    await page.keyboard.press('ArrowUp');
    const last = await active(page);
    expect(last).toMatch(/^menuitem:/);
    await page.keyboard.press('ArrowDown');
    expect(await active(page)).toMatch(/^menuitem:Restore from a backup folder…/);
    await page.keyboard.press('End');
    expect(await active(page)).toBe(last);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.home-menu').count()).toBe(0);
    expect(await button.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('makes the emoji grid one Tab stop, moved through with the arrow keys', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] });
    await nb.spreadShown(0);
    await nb.text(1).click();
    await nb.page.keyboard.press('End');
    await nb.page.getByRole('button', { name: 'Insert emoji' }).click();
    const grid = nb.page.locator('.emoji-pop .emoji-grid button');
    const at = () => grid.evaluateAll((els) => els.indexOf(document.activeElement as HTMLElement));
    for (let i = 0; i < 15 && (await at()) < 0; i++) await nb.page.keyboard.press('Tab');
    expect(await at()).toBe(0);
    await nb.page.keyboard.press('Tab');
    expect(await at()).toBe(-1);
    await nb.page.keyboard.press('Shift+Tab');
    expect(await at()).toBe(0);
    await nb.page.keyboard.press('ArrowRight');
    expect(await at()).toBe(1);
    const row = await grid.evaluateAll((els) => (els as HTMLElement[]).filter((e) => e.offsetTop === (els[0] as HTMLElement).offsetTop).length);
    expect(row).toBeGreaterThan(3);
    await nb.page.keyboard.press('ArrowDown');
    expect(await at()).toBe(1 + row);
    await nb.page.keyboard.press('ArrowLeft');
    await nb.page.keyboard.press('ArrowUp');
    expect(await at()).toBe(0);
    // The page did not turn, and the pressed emoji goes into the text.
    await nb.page.keyboard.press('ArrowRight');
    const emoji = await grid.nth(1).textContent();
    await nb.page.keyboard.press('Enter');
    await expect.poll(() => nb.text(1).textContent()).toBe(`one${emoji}`);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

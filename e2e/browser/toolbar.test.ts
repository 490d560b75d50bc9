import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import type { Page as PageRecord } from '../../web/data/types';
import { launchBrowser } from '../support/browser';
import { openNotebook, selectAcrossSpread, type OpenNotebook } from '../support/notebookView';
import { stroke, type SendCommand } from '../support/pen';

// The formatting toolbar in the open notebook's top bar, on the real store.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const POLL = { timeout: 10_000 };
// A 2 by 1 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGP4z8DAwMDAAAAXAAL/5D1aTwAAAABJRU5ErkJggg==',
  'base64',
);

const bar = (nb: OpenNotebook) => nb.page.getByRole('toolbar', { name: 'Formatting' });
const button = (nb: OpenNotebook, name: string) => bar(nb).getByRole('button', { name, exact: true });
const liveHtml = (nb: OpenNotebook, n: number) => nb.page.evaluate((i) => window.__folioNotebookView!.editorOf(i)!.getHTML(), n);
const record = (nb: OpenNotebook, n: number) =>
  nb.page.evaluate(async (i) => {
    const page = window.__folioNotebookView!.pages().find((p) => p.pageNumber === i)!;
    return (await window.__folioStore!.db.pages.get(page.id)) as PageRecord;
  }, n) as Promise<PageRecord>;
const canUndo = (nb: OpenNotebook, kind: 'undo' | 'redo') =>
  nb.page.evaluate((k) => window.__folioStore!.journal.canUndoRedo(k), kind);

/** Selects the last `length` characters of page n's text with the keys. */
async function selectEnd(nb: OpenNotebook, n: number, length: number) {
  await nb.text(n).click();
  await nb.page.keyboard.press('End');
  for (let i = 0; i < length; i++) await nb.page.keyboard.press('Shift+ArrowLeft');
}

const TWO_PAGES = ['<p>alpha beta gamma</p>', '<p>delta epsilon</p>'];

describe('text formatting', () => {
  it('formats the selection with a button that keeps the focus, and undo and redo follow the journal', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await expect.poll(() => button(nb, 'Undo').isDisabled()).toBe(true);
    // The caret starts in the first page shown: its formatting is at hand.
    await expect.poll(() => button(nb, 'Bold').isDisabled()).toBe(false);
    await selectEnd(nb, 1, 5);
    await button(nb, 'Bold').click();
    await expect.poll(() => liveHtml(nb, 1)).toBe('<p>alpha beta <strong>gamma</strong></p>');
    expect(await button(nb, 'Bold').getAttribute('class')).toContain('on');
    const focus = await nb.page.evaluate(() => ({
      inPage: document.activeElement?.getAttribute('aria-label'),
      selected: window.getSelection()?.toString(),
    }));
    expect(focus).toEqual({ inPage: 'Page 1 text', selected: 'gamma' });

    await bar(nb).getByRole('combobox', { name: 'Font', exact: true }).selectOption({ label: '\u270D Nanum Pen' });
    await bar(nb).getByRole('combobox', { name: 'Font size' }).selectOption('24px');
    await expect
      .poll(() => liveHtml(nb, 1))
      .toBe('<p>alpha beta <span style="font-family: &quot;Nanum Pen Script&quot;, cursive; font-size: 24px;"><strong>gamma</strong></span></p>');
    await expect.poll(() => bar(nb).getByRole('combobox', { name: 'Font size' }).inputValue()).toBe('24px');

    await expect.poll(() => button(nb, 'Undo').isDisabled()).toBe(false);
    expect(await button(nb, 'Redo').isDisabled()).toBe(true);
    await nb.page.waitForTimeout(600);
    await button(nb, 'Undo').click();
    await button(nb, 'Undo').click();
    await button(nb, 'Undo').click();
    await expect.poll(() => liveHtml(nb, 1)).toBe('<p>alpha beta gamma</p>');
    await expect.poll(() => button(nb, 'Redo').isDisabled()).toBe(false);
    expect(await canUndo(nb, 'redo')).toBe(true);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('applies bold, colour, font, size and highlight across both pages as one undo step each', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    const steps: [string, () => Promise<void>, string][] = [
      ['bold', () => button(nb, 'Bold').click(), '<strong>'],
      [
        'colour',
        async () => {
          await button(nb, 'Text color').click();
          await nb.page.getByRole('button', { name: 'Text color #a63a2b' }).click();
        },
        'color: rgb(166, 58, 43)',
      ],
      ['font', () => bar(nb).getByRole('combobox', { name: 'Font', exact: true }).selectOption({ label: 'Lobster' }).then(() => {}), 'Lobster'],
      ['size', () => bar(nb).getByRole('combobox', { name: 'Font size' }).selectOption('13px').then(() => {}), 'font-size: 13px'],
      [
        'highlight',
        async () => {
          await button(nb, 'Highlighter').click();
          await nb.page.getByRole('button', { name: 'Green highlighter' }).click();
          await nb.page.keyboard.press('Escape');
        },
        'data-highlight="#a8f0a0"',
      ],
    ];
    for (const [name, act, mark] of steps) {
      await selectAcrossSpread(nb);
      await act();
      await expect.poll(async () => [(await liveHtml(nb, 1)).includes(mark), (await liveHtml(nb, 2)).includes(mark)], POLL).toEqual([true, true]);
      await expect.poll(() => button(nb, 'Undo').isDisabled(), POLL).toBe(false);
      await button(nb, 'Undo').click();
      await expect.poll(async () => [await liveHtml(nb, 1), await liveHtml(nb, 2)], POLL).toEqual(TWO_PAGES);
      expect(name).toBeTruthy();
    }
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('puts an emoji in place of both ranges of a selection across the spread', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await selectAcrossSpread(nb);
    await button(nb, 'Insert emoji').click();
    await nb.page.locator('.emoji-tab[title="Hearts & symbols"]').click();
    await nb.page.locator('.emoji-pop .emoji-grid button').first().click();
    const heart = '\u2764\uFE0F';
    await expect
      .poll(async () => {
        const [left, right] = [await nb.text(1).textContent(), await nb.text(2).textContent()];
        return [left!.startsWith('alpha') && left!.endsWith(heart), right!.startsWith(heart), left!.includes('gamma') || right!.includes('delta')];
      }, POLL)
      .toEqual([true, true, false]);
    await expect.poll(() => nb.page.locator('.emoji-pop').count()).toBe(0);
    await nb.context.close();
  });
});

describe('a selection the user can see', () => {
  /** The painted background of the element holding `text` in page n. */
  const paintOf = (nb: OpenNotebook, n: number, text: string) =>
    nb.text(n).evaluate((root, wanted) => {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.textContent === wanted) return getComputedStyle(node.parentElement!).backgroundColor;
      }
      return null;
    }, text);
  // The page text itself is unpainted.
  const PAPER = 'rgba(0, 0, 0, 0)';

  it('paints Select all across both pages, and keeps it painted while a popover is open', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await nb.text(1).click();
    await nb.page.keyboard.press('Control+a');
    const blue = 'rgba(70, 120, 220, 0.32)';
    expect([await paintOf(nb, 1, 'alpha beta gamma'), await paintOf(nb, 2, 'delta epsilon')]).toEqual([blue, blue]);
    await button(nb, 'Insert link').click();
    expect([await paintOf(nb, 1, 'alpha beta gamma'), await paintOf(nb, 2, 'delta epsilon')]).toEqual([blue, blue]);
    await nb.context.close();
  });

  it('paints the page selection while a popover holds the focus, and stops once it closes', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await selectEnd(nb, 1, 5);
    expect(await paintOf(nb, 1, 'gamma')).toBeNull();
    await button(nb, 'Insert link').click();
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Link text');
    expect(await paintOf(nb, 1, 'gamma')).toBe('rgba(201, 161, 90, 0.35)');
    expect(await paintOf(nb, 1, 'alpha beta ')).toBe(PAPER);
    await nb.page.keyboard.press('Escape');
    await expect.poll(() => paintOf(nb, 1, 'gamma')).toBeNull();
    // The text itself is what it was: the painting is no change of the page.
    expect(await liveHtml(nb, 1)).toBe(TWO_PAGES[0]);
    expect(await canUndo(nb, 'undo')).toBe(false);
    await nb.context.close();
  });
});

describe('custom colour', () => {
  it('keeps the map hue through black, takes typed channels and applies them as hex', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await selectEnd(nb, 1, 5);
    await button(nb, 'Text color').click();
    const area = nb.page.getByTestId('color-map-area');
    const hue = nb.page.getByTestId('color-map-hue');
    // The current colour, #2a2a2a, opens the custom part with its channels.
    expect(await nb.page.getByRole('spinbutton', { name: 'R' }).inputValue()).toBe('42');
    await hue.fill('200');
    const box = (await area.boundingBox())!;
    await nb.page.mouse.move(box.x + box.width * 0.8, box.y + box.height * 0.2);
    await nb.page.mouse.down();
    // Past the bottom edge: black, held at the edge.
    await nb.page.mouse.move(box.x + box.width * 0.8, box.y + box.height + 40, { steps: 4 });
    expect(await nb.page.getByRole('spinbutton', { name: 'G' }).inputValue()).toBe('0');
    await nb.page.mouse.move(box.x + box.width, box.y, { steps: 4 });
    await nb.page.mouse.up();
    expect(await hue.inputValue()).toBe('200');
    expect(await area.getAttribute('aria-valuetext')).toBe('Strength 100 percent, brightness 100 percent');
    await nb.page.getByRole('spinbutton', { name: 'R' }).fill('31');
    await nb.page.getByRole('spinbutton', { name: 'G' }).fill('78');
    await nb.page.getByRole('spinbutton', { name: 'B' }).fill('999');
    expect(await nb.page.getByRole('spinbutton', { name: 'B' }).inputValue()).toBe('255');
    // No eye-dropper in this engine build, so no button for it.
    const hasDropper = await nb.page.evaluate(() => 'EyeDropper' in window);
    expect(await nb.page.getByRole('button', { name: 'Pick from screen' }).count()).toBe(hasDropper ? 1 : 0);
    await nb.page.getByRole('button', { name: 'Use color' }).click();
    await expect.poll(() => liveHtml(nb, 1)).toBe('<p>alpha beta <span style="color: rgb(31, 78, 255);">gamma</span></p>');
    expect(await nb.page.locator('.color-pop').count()).toBe(0);
    await button(nb, 'Text color').click();
    await nb.page.getByRole('button', { name: 'Clear color' }).click();
    await expect.poll(() => liveHtml(nb, 1)).toBe('<p>alpha beta gamma</p>');
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('emoji search', () => {
  it('finds emoji by words, says when none is found, and inserts the first result on Enter', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await nb.text(2).click();
    await nb.page.keyboard.press('End');
    await button(nb, 'Insert emoji').click();
    const search = nb.page.getByRole('textbox', { name: 'Search emoji' });
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Search emoji');
    expect(await nb.page.getByRole('tablist').count()).toBe(1);
    await search.fill('qqqzzz');
    expect(await nb.page.locator('.emoji-pop').textContent()).toContain('No emoji found. Try another word.');
    await search.fill('heart red');
    expect(await nb.page.locator('.emoji-pop .emoji-heading').textContent()).toBe('Search results');
    expect(await nb.page.getByRole('tablist').count()).toBe(0);
    await expect.poll(() => nb.page.locator('.emoji-pop .emoji-grid button').first().getAttribute('title')).toBe('red heart emotion love');
    await search.press('Enter');
    await expect.poll(() => nb.text(2).textContent(), POLL).toBe('delta epsilon\u2764\uFE0F');
    expect(await nb.page.locator('.emoji-pop').count()).toBe(0);
    // Pressing the button again starts with an empty search.
    await button(nb, 'Insert emoji').click();
    expect(await nb.page.getByRole('textbox', { name: 'Search emoji' }).inputValue()).toBe('');
    await nb.context.close();
  });
});

describe('popovers', () => {
  it('open and close by their button, a press outside and Escape, and keep 8 px inside the window', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES }, { viewport: { width: 900, height: 800 } });
    await nb.text(1).click();
    const shown = (cls: string) => nb.page.locator(`.tb-pop.${cls}`).count();
    await button(nb, 'Insert shape').click();
    expect(await shown('shape-pop')).toBe(1);
    await button(nb, 'Insert shape').click();
    expect(await shown('shape-pop')).toBe(0);
    await button(nb, 'Insert table').click();
    expect(await shown('table-pop')).toBe(1);
    await nb.page.keyboard.press('Escape');
    expect(await shown('table-pop')).toBe(0);
    await button(nb, 'Insert link').click();
    expect(await shown('link-pop')).toBe(1);
    await nb.page.locator('.page-info').click();
    expect(await shown('link-pop')).toBe(0);
    // Only one at a time.
    await button(nb, 'Page details').click();
    await button(nb, 'Insert emoji').click();
    expect([await shown('page-info-pop'), await shown('emoji-pop')]).toEqual([0, 1]);
    for (const name of ['Insert emoji', 'Text color', 'Insert shape']) {
      if ((await nb.page.locator('.tb-pop').count()) === 0) await button(nb, name).click();
      const room = await nb.page.locator('.tb-pop').evaluate((el) => window.innerWidth - el.getBoundingClientRect().right);
      expect(room, name).toBeGreaterThanOrEqual(7.5);
      await nb.page.keyboard.press('Escape');
    }
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

describe('highlighter', () => {
  it('armed with nothing selected, highlights the next drag, leaves the caret at its end and disarms on Escape', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await nb.text(1).click();
    await button(nb, 'Highlighter').click();
    await nb.page.getByRole('button', { name: 'Yellow highlighter' }).click();
    expect(await liveHtml(nb, 1)).toBe('<p>alpha beta gamma</p>');
    expect(await nb.page.evaluate(() => document.body.classList.contains('hl-armed'))).toBe(true);
    expect(await button(nb, 'Highlighter').getAttribute('title')).toBe('Highlighter is on: drag across words to highlight them');
    const box = (await nb.text(1).getByText('alpha beta gamma').boundingBox())!;
    await nb.page.mouse.move(box.x + 1, box.y + box.height / 2);
    await nb.page.mouse.down();
    await nb.page.mouse.move(box.x + box.width / 3, box.y + box.height / 2, { steps: 5 });
    await nb.page.mouse.up();
    await expect.poll(() => liveHtml(nb, 1), POLL).toMatch(/^<p><mark data-highlight="#fff176"[^>]*>alpha/);
    const caret = await nb.page.evaluate(() => {
      const s = window.__folioNotebookView!.editorOf(1)!.state.selection;
      return { empty: s.empty, at: s.from };
    });
    const markEnd = await nb.page.evaluate(() => {
      const doc = window.__folioNotebookView!.editorOf(1)!.state.doc;
      let end = 0;
      doc.descendants((node, pos) => {
        if (node.isText && node.marks.some((m) => m.type.name === 'highlight')) end = pos + node.nodeSize;
      });
      return end;
    });
    expect(caret).toEqual({ empty: true, at: markEnd });
    await nb.page.keyboard.press('Escape');
    expect(await nb.page.evaluate(() => document.body.classList.contains('hl-armed'))).toBe(false);
    expect(await button(nb, 'Highlighter').getAttribute('title')).toBe('Highlighter: pick a colour, then drag across words');
    await nb.context.close();
  });

  it('disarms when the notebook closes', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await nb.text(1).click();
    await button(nb, 'Highlighter').click();
    await nb.page.getByRole('button', { name: 'Pink highlighter' }).click();
    expect(await nb.page.evaluate(() => document.body.classList.contains('hl-armed'))).toBe(true);
    await nb.page.locator('.top-bar .link-btn').click();
    await nb.page.waitForFunction(() => !window.__folioNotebookView);
    expect(await nb.page.evaluate(() => document.body.classList.contains('hl-armed'))).toBe(false);
    await nb.context.close();
  });
});

describe('links, tables and page details', () => {
  it('links the selection with the secure scheme in front of a bare address', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await selectEnd(nb, 1, 5);
    await button(nb, 'Insert link').click();
    expect(await nb.page.getByRole('textbox', { name: 'Link text' }).inputValue()).toBe('gamma');
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Link text');
    expect(await nb.page.getByRole('button', { name: 'Add link' }).isDisabled()).toBe(true);
    await nb.page.getByRole('textbox', { name: 'Link URL' }).fill('example.org/g');
    await nb.page.getByRole('textbox', { name: 'Link URL' }).press('Enter');
    await expect
      .poll(() => liveHtml(nb, 1))
      .toBe('<p>alpha beta <a target="_blank" rel="noopener noreferrer nofollow" href="https://example.org/g">gamma</a></p>');
    await nb.page.keyboard.type('!');
    await expect.poll(() => liveHtml(nb, 1)).toMatch(/<\/a>!<\/p>$/);
    await nb.context.close();
  });

  it('inserts a table of the size typed, held to its limits, and shows the table group inside it', async () => {
    const nb = await openNotebook(browser, { pages: ['<p>one</p>', '<p>two</p>'] });
    await nb.text(1).click();
    await button(nb, 'Insert table').click();
    await nb.page.getByRole('spinbutton', { name: 'Rows' }).fill('4');
    await nb.page.getByRole('spinbutton', { name: 'Columns' }).fill('0');
    await nb.page.getByRole('button', { name: 'Insert', exact: true }).click();
    const shape = () =>
      nb.page.evaluate(() => {
        const table = document.querySelector('.page .ProseMirror table');
        return table ? [table.querySelectorAll('tr').length, table.querySelector('tr')!.children.length, table.querySelectorAll('th').length] : null;
      });
    await expect.poll(shape).toEqual([4, 3, 3]);
    const group = bar(nb).getByRole('group', { name: 'Table' });
    await group.getByRole('button', { name: 'Add a column to the right' }).click();
    await expect.poll(shape).toEqual([4, 4, 4]);
    await group.getByRole('button', { name: 'Delete the whole table' }).click();
    await expect.poll(shape).toBeNull();
    await expect.poll(() => group.count()).toBe(0);
    await nb.context.close();
  });

  it('turning off the title empties it, and one undo brings it back', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES, details: { 1: { title: 'My day' } } });
    await nb.text(1).click();
    await button(nb, 'Page details').click();
    const title = nb.page.getByRole('checkbox', { name: 'Title' });
    expect(await title.isChecked()).toBe(true);
    await title.click();
    await expect.poll(async () => [(await record(nb, 1)).showTitle, (await record(nb, 1)).title], POLL).toEqual([false, '']);
    await expect.poll(() => nb.side('left').getByLabel('Entry title').count()).toBe(0);
    await nb.page.keyboard.press('Escape');
    await button(nb, 'Undo').click();
    await expect.poll(async () => [(await record(nb, 1)).showTitle !== false, (await record(nb, 1)).title], POLL).toEqual([true, 'My day']);
    await expect.poll(() => nb.side('left').getByLabel('Entry title').inputValue()).toBe('My day');
    await nb.context.close();
  });
});

describe('objects', () => {
  it('puts a chosen picture in line, and tells when one cannot be added', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await nb.text(2).click();
    const input = bar(nb).locator('input[type="file"]');
    await input.setInputFiles({ name: 'dot.png', mimeType: 'image/png', buffer: PNG });
    await expect.poll(() => liveHtml(nb, 2), POLL).toMatch(/<img[^>]+src="data:image\/png;base64,[^"]+"/);
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Page 2 text');
    await input.setInputFiles({ name: 'broken.png', mimeType: 'image/png', buffer: Buffer.from('not a picture') });
    await expect.poll(() => bar(nb).getByRole('alert').textContent(), POLL).toBe('That image could not be added.');
    await input.setInputFiles({ name: 'dot.png', mimeType: 'image/png', buffer: PNG });
    await expect.poll(() => bar(nb).getByRole('alert').count(), POLL).toBe(0);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('stores a sticky note and a shape added back to back, each in its place', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    await button(nb, 'Add sticky note').click();
    await button(nb, 'Insert shape').click();
    await nb.page.getByRole('button', { name: 'Insert Cross' }).click();
    await expect
      .poll(async () => (await record(nb, 1)).shapes.map((s) => [s.kind, s.x, s.y, s.width, s.height]), POLL)
      .toEqual([
        ['note', 40, 150, 150, 150],
        ['plus', 106, 176, 110, 90],
      ]);
    await expect.poll(() => nb.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Sticky note text');
    await nb.context.close();
  });

  it('"Undo stroke" takes back the newest stroke though text was typed since', async () => {
    const nb = await openNotebook(browser, { pages: TWO_PAGES });
    const cdp = await nb.context.newCDPSession(nb.page);
    const send: SendCommand = (method, params) => cdp.send(method as never, params as never);
    await button(nb, 'Pen').click();
    await bar(nb).getByRole('button', { name: 'Ink #1f4e8c' }).click();
    const box = (await nb.side('left').boundingBox())!;
    await stroke(send, { left: box.x, top: box.y, width: box.width, height: box.height }, [
      [100, 300],
      [300, 300],
    ]);
    await expect.poll(async () => (await record(nb, 1)).ink !== null, POLL).toBe(true);
    await button(nb, 'Pen').click();
    await nb.text(2).click();
    await nb.page.keyboard.type(' more');
    await expect.poll(async () => (await record(nb, 2)).contentHTML, POLL).toBe('<p>delta epsilon more</p>');
    await button(nb, 'Pen').click();
    const inked = () =>
      nb.side('left').locator('canvas.ink-layer').evaluate((c: HTMLCanvasElement) => {
        const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 0) n++;
        return n;
      });
    expect(await inked()).toBeGreaterThan(0);
    await button(nb, 'Undo stroke').click();
    await expect.poll(inked, POLL).toBe(0);
    expect(await liveHtml(nb, 2)).toBe('<p>delta epsilon more</p>');
    // Clearing takes only the active page's drawing.
    await stroke(send, { left: box.x, top: box.y, width: box.width, height: box.height }, [
      [100, 300],
      [300, 300],
    ]);
    const right = (await nb.side('right').boundingBox())!;
    await stroke(send, { left: right.x, top: right.y, width: right.width, height: right.height }, [
      [100, 300],
      [300, 300],
    ]);
    await expect.poll(async () => (await record(nb, 2)).ink !== null, POLL).toBe(true);
    await bar(nb).getByRole('button', { name: 'Clear drawing' }).click();
    const inkedRight = () =>
      nb.side('right').locator('canvas.ink-layer').evaluate((c: HTMLCanvasElement) => {
        const data = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
        return data.some((v, i) => i % 4 === 3 && v > 0);
      });
    await expect.poll(inkedRight, POLL).toBe(false);
    expect(await inked()).toBeGreaterThan(0);
    await nb.context.close();
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';
import { filler, fold, words } from '../support/pagesHarness';

// Text flow between page editors on the two-page harness: two live pages
// and a third kept as a record in the store, in a real engine with the
// bundled fonts. After every
// scenario the flow's invariants hold: the text of all pages in order is
// what was typed, no page runs past its limit, continuation marks stand only
// on first blocks, and each record holds what its editor shows.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());


interface Harness {
  page: Page;
  errors: string[];
  spacing: number;
  rows: number;
  /** The right page shows no date row, so it holds more lines. */
  rightRows: number;
  offScreenId: string;
}

async function open(spacing = 1, zoom = 1): Promise<Harness> {
  const page = await browser.newPage();
  const errors = collectErrors(page);
  await page.goto(appUrl('/?pages-harness'));
  await page.waitForFunction(() => window.pagesHarness?.offScreenId);
  await page.evaluate((z) => window.pagesHarness!.setZoom(z), zoom);
  await page.evaluate(() => document.fonts.ready);
  const offScreenId = await page.evaluate(() => window.pagesHarness!.offScreenId);
  const h = { page, errors, spacing, rows: 0, rightRows: 0, offScreenId };
  await load(h, []);
  [h.rows, h.rightRows] = await page.evaluate(() => [0, 1].map((i) => window.pagesHarness!.rows(i)));
  return h;
}

/** Stores the pages' text and waits for both editors made afresh on it. */
async function load(h: Harness, pages: string[]) {
  await h.page.evaluate(() => {
    const f = window.pagesHarness!;
    (window as unknown as { before: unknown[] }).before = [0, 1].map((i) => f.editorAt(i));
  });
  await h.page.evaluate(([htmls, spacing]) => window.pagesHarness!.load(htmls, spacing), [pages, h.spacing] as const);
  await h.page.waitForFunction(() => {
    const before = (window as unknown as { before: unknown[] }).before;
    return [0, 1].every((i) => {
      const editor = window.pagesHarness!.editorAt(i);
      return editor && !editor.isDestroyed && editor !== before[i];
    });
  });
}

const state = (h: Harness) =>
  h.page.evaluate(async () => {
    const f = window.pagesHarness!;
    return {
      html: [f.editorAt(0).getHTML(), f.editorAt(1).getHTML(), (await f.stored())[2]],
      focused: f.focused(),
    };
  });

const offScreenWrites = (h: Harness) =>
  h.page.evaluate((id) => window.pagesHarness!.writes.filter((w) => w.pageId === id).length, h.offScreenId);

/**
 * Waits until the flow has settled: no page runs past its limit and the
 * text is the expected one; then checks the other invariants.
 */
async function settled(h: Harness, expected: string) {
  const text = () => h.page.evaluate(() => window.pagesHarness!.text());
  await expect.poll(text, { timeout: 10_000 }).toBe(fold(expected));
  await expect.poll(() => h.page.evaluate(() => window.pagesHarness!.violations())).toEqual([]);
  await expect.poll(() => h.page.evaluate(() => window.pagesHarness!.savedMatches())).toBe(true);
  expect(h.errors).toEqual([]);
}

/**
 * Puts the caret on page `index` at `pos` (-1: the end) or after `text`,
 * and waits until that page has the focus.
 */
async function caret(h: Harness, index: number, at: number | string) {
  await h.page.evaluate(
    ([i, where]) => (typeof where === 'string' ? window.pagesHarness!.caretAfter(i, where) : window.pagesHarness!.caret(i, where)),
    [index, at] as const,
  );
  await expect.poll(async () => (await state(h)).focused).toBe(index);
}

const firstBlock = (html: string) => /^<(\w+)([^>]*)>/.exec(html)!;

const LAYOUTS = [
  [0.85, 1],
  [1, 1],
  [1.25, 1],
  [1, 0.75],
] as const;

describe.each(LAYOUTS)('overflow at line spacing %s, zoom %s', (spacing, zoom) => {
  const TYPED = ' ' + words('t', 40);
  it.each([
    // name, the page's last block, rows it leaves free, first tag on the next page, continuation
    ['a paragraph continues', '<p>last</p>', 1, 'p', true],
    ['a heading is cut but is no continuation', '<h2>head</h2>', 2, 'h2', false],
    ['a code block is cut', '<pre><code>code</code></pre>', 2, 'pre', false],
    ['a bulleted list moves whole', '<ul><li><p>item</p></li></ul>', 2, 'ul', false],
    ['a quote moves whole', '<blockquote><p>quote</p></blockquote>', 2, 'blockquote', false],
    ['a table moves whole', '<table><tbody><tr><td><p>cell</p></td></tr></tbody></table>', 3, 'table', false],
  ])('%s, and the caret and the keys typed meanwhile follow it', async (_name, block, free, tag, cont) => {
    const h = await open(spacing, zoom);
    await load(h, [filler(h.rows - free) + block, '<p>right</p>', '<p>third</p>']);
    const original = await h.page.evaluate(() => window.pagesHarness!.text());
    const marker = /<(?:p|h2|code|td)>(?:<p>)?(\w+)</.exec(block)![1];
    await caret(h, 0, marker);
    await h.page.keyboard.insertText(TYPED);
    await expect.poll(async () => (await state(h)).focused).toBe(1);
    await h.page.keyboard.type(' more');
    const { html } = await state(h);
    const [, name, attrs] = firstBlock(html[1]);
    expect(name).toBe(tag);
    expect(attrs).toContain('data-ovf="1"');
    expect(attrs.includes('data-cont')).toBe(cont);
    const typedText = original.replace(/\b(last|head|code|item|quote|cell)\b/, `$1${TYPED} more`);
    await settled(h, typedText);
    await h.page.close();
  });

  it('pulls whole words back after a line is deleted, and never a block typed on the next page', async () => {
    const h = await open(spacing, zoom);
    await load(h, [filler(h.rows - 1) + '<p>last</p>', '<p>typed on the right</p>', '<p>third</p>']);
    await caret(h, 0, -1);
    await h.page.keyboard.type(' ' + words('t', 24));
    await expect.poll(async () => firstBlock((await state(h)).html[1])[2]).toContain('data-cont');
    const before = await h.page.evaluate(() => window.pagesHarness!.text());
    // Delete the first two filler lines.
    await h.page.evaluate(() => {
      const editor = window.pagesHarness!.editorAt(0);
      editor.commands.deleteRange({ from: 0, to: editor.state.doc.child(0).nodeSize + editor.state.doc.child(1).nodeSize });
    });
    await settled(h, before.replace(/^f0 f1 /, ''));
    await expect.poll(async () => (await state(h)).html[1]).toBe('<p>typed on the right</p>');
    await settled(h, before.replace(/^f0 f1 /, ''));
    expect((await state(h)).html[0]).not.toMatch(/\s\s/);
    await h.page.close();
  });
});

describe('the flow at line spacing 1', () => {
  it('keeps typed runs of spaces and a last space when a page is loaded again', async () => {
    const h = await open();
    await load(h, ['<p></p>', '<p>right</p>', '<p></p>']);
    await caret(h, 0, 1);
    await h.page.keyboard.type('two  spaces ');
    await expect.poll(async () => (await state(h)).html[0]).toBe('<p>two  spaces </p>');
    await settled(h, 'two spaces right');
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await h.page.waitForFunction(() => !window.pagesHarness!.editorAt(0));
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, true));
    await h.page.waitForFunction(() => window.pagesHarness!.editorAt(0) && !window.pagesHarness!.editorAt(0).isDestroyed);
    expect((await state(h)).html[0]).toBe('<p>two  spaces </p>');
    await h.page.close();
  });

  it('moves a new line made by Enter on the last row, with the caret', async () => {
    const h = await open();
    await load(h, [filler(h.rows), '<p>right</p>', '<p></p>']);
    await caret(h, 0, -1);
    await h.page.keyboard.press('Enter');
    await expect.poll(async () => (await state(h)).focused).toBe(1);
    await h.page.keyboard.type('after');
    expect(firstBlock((await state(h)).html[1])[0]).toBe('<p data-ovf="1">');
    await settled(h, `${words('f', h.rows)} after right`);
    await h.page.close();
  });

  it('moves the surplus of a paste above the caret without moving the caret', async () => {
    const h = await open();
    await load(h, [filler(h.rows), '<p>right</p>', '<p></p>']);
    await caret(h, 0, 1);
    await h.page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/html', '<p>pasted one</p><p>pasted two</p><p>pasted three</p>');
      data.setData('text/plain', 'pasted one\n\npasted two\n\npasted three');
      document.querySelector('.page.left .ProseMirror')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await expect.poll(async () => (await state(h)).html[1]).toMatch(/^<p data-ovf="1">f/);
    await h.page.keyboard.type('Z');
    expect((await state(h)).focused).toBe(0);
    await settled(h, `pasted one pasted two pasted threeZ${words('f', h.rows)} right`);
    await h.page.close();
  });

  it('cascades over three pages and writes the page off screen once', async () => {
    const h = await open();
    await load(h, [filler(h.rows, 'a'), filler(h.rightRows, 'b'), '<p>third</p>']);
    await caret(h, 0, 1);
    await h.page.keyboard.type('new');
    await h.page.keyboard.press('Enter');
    await expect.poll(async () => (await state(h)).html[2]).toMatch(/^<p data-ovf="1">b/);
    await settled(h, `new ${words('a', h.rows)} ${words('b', h.rightRows)} third`);
    expect(await offScreenWrites(h)).toBe(1);
    await h.page.close();
  });

  it('pulls back from a page not on screen and writes it once', async () => {
    const h = await open();
    // The page pulls from the page after it once it is created.
    await load(h, ['<p>left</p>', '<p>right words</p>', '<p data-cont="1" data-ovf="1">pulled words</p><p>third typed</p>']);
    // The split paragraph reads the same before and after the pull.
    await expect.poll(() => offScreenWrites(h)).toBe(1);
    await settled(h, 'left right words pulled words third typed');
    expect(await offScreenWrites(h)).toBe(1);
    await h.page.close();
  });

  it('joins with Backspace at the start of the next page, the caret at the seam', async () => {
    const h = await open();
    // Page 0 has room, which its pull shortly after opening fills from a
    // continuation on page 1: page 1 opens with one only after that pull.
    await load(h, [filler(3), '<p></p>', '<p></p>']);
    await h.page.waitForFunction(() => window.pagesHarness!.openPullsTried());
    await h.page.evaluate(
      (html) => window.pagesHarness!.reopen(1, html),
      '<p data-cont="1" data-ovf="1">moved words</p><p>typed</p>',
    );
    await caret(h, 1, 1);
    await h.page.keyboard.press('Backspace');
    await expect.poll(async () => (await state(h)).focused).toBe(0);
    await h.page.keyboard.type('Q');
    await settled(h, 'f0 f1 f2Q moved words typed');
    await h.page.close();
  });

  it('joins on a focus request that asks for it, the caret at the seam', async () => {
    const h = await open();
    await load(h, [filler(3), '<p>typed on the right</p>', '<p></p>']);
    await h.page.evaluate(() => {
      const f = window.pagesHarness!;
      f.requestFocus({ id: f.pageIds[0], end: true, join: true });
    });
    await expect.poll(async () => (await state(h)).html[1]).toBe('<p></p>');
    expect((await state(h)).focused).toBe(0);
    await h.page.keyboard.type('Q');
    await settled(h, 'f0 f1 f2Q typed on the right');
    await h.page.close();
  });

  it.each([
    ['live next page', '<p>right</p>', '<p></p>'],
    ['off-screen page after a cascade', filler(21, 'b'), '<p>third</p>'],
  ])('undo and redo after an overflow onto a %s never duplicate or lose text', async (_name, right, third) => {
    const h = await open();
    await load(h, [filler(h.rows, 'a'), right, third]);
    const original = await h.page.evaluate(() => window.pagesHarness!.text());
    await caret(h, 0, 1);
    // One input, as a quick typist's word is one undo step: keys typed one by
    // one on a slow machine can fall into separate steps.
    await h.page.keyboard.insertText('new');
    await h.page.keyboard.press('Enter');
    await expect.poll(async () => (await state(h)).html[1]).toMatch(/^<p data-ovf="1">a/);
    await settled(h, `new ${original}`);
    await h.page.keyboard.press('Control+z');
    await settled(h, original);
    await h.page.keyboard.press('Control+Shift+z');
    await settled(h, `new ${original}`);
    await h.page.close();
  });
});

describe('selection across the spread', () => {
  // Left "<p>one two</p>": "two" is 5..8. Right "<p>three four</p>": "three" is 1..6.
  async function spread() {
    const h = await open();
    await load(h, ['<p>one two</p>', '<p>three four</p>', '<p></p>']);
    await h.page.evaluate(() => window.pagesHarness!.select([[0, 5, 8], [1, 1, 6]]));
    return h;
  }
  const html = async (h: Harness) => (await state(h)).html.slice(0, 2);

  it('copies both pieces', async () => {
    const h = await spread();
    expect(await h.page.evaluate(() => window.pagesHarness!.content())).toEqual({ html: '<p>two</p><p>three</p>', text: 'two\nthree' });
    await h.page.close();
  });

  it.each([
    ['deletes both pieces', '', 'one four'],
    ['types over both pieces, the letter where the first began', 'X', 'one X four'],
  ])('%s', async (_name, typed, expected) => {
    const h = await spread();
    await h.page.evaluate((t) => window.pagesHarness!.deleteSelection(t), typed);
    await settled(h, expected);
    expect(await h.page.locator('.spread-sel').count()).toBe(0);
    await h.page.close();
  });

  it('formats both pieces and stays painted', async () => {
    const h = await spread();
    await h.page.evaluate(() => window.pagesHarness!.apply('bold'));
    expect(await html(h)).toEqual(['<p>one <strong>two</strong></p>', '<p><strong>three</strong> four</p>']);
    expect(await h.page.locator('.spread-sel').allTextContents()).toEqual(['two', 'three']);
    await h.page.close();
  });

  it.each([
    ['a list put around both pieces', 'bulletList', ['two', 'three'], 'one four'],
    ['an insertion that replaces both pieces', 'emoji', ['😀', '😀'], 'one X four'],
  ] as const)('follows %s, so the next key takes the right text', async (_name, command, painted, expected) => {
    const h = await spread();
    await h.page.evaluate((c) => window.pagesHarness!.apply(c), command);
    expect(await h.page.locator('.spread-sel').allTextContents()).toEqual(painted);
    await h.page.evaluate((t) => window.pagesHarness!.deleteSelection(t), command === 'emoji' ? 'X' : '');
    await settled(h, expected);
    await h.page.close();
  });

  it('ends on both pages when either page is typed into', async () => {
    const h = await spread();
    await caret(h, 1, -1);
    await h.page.keyboard.type('!');
    await expect.poll(() => h.page.locator('.spread-sel').count()).toBe(0);
    await h.page.close();
  });
});

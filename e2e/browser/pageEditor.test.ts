import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { openPagesHarness } from '../support/pagesHarness';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

interface Harness {
  context: BrowserContext;
  page: Page;
  errors: string[];
  ids: string[];
  text: (index: number) => ReturnType<Page['locator']>;
  writes: () => Promise<string[]>;
  stored: (index: number) => Promise<string>;
}

async function openHarness(options: Parameters<Browser['newContext']>[0] = {}, clock = false): Promise<Harness> {
  const opened = await openPagesHarness(browser, { context: options, clock });
  const { page, ids } = opened;
  return {
    ...opened,
    writes: () => page.evaluate(() => window.pagesHarness!.writes.map((w) => w.contentHTML)),
    // Read from the store itself: the read queues behind any write already started.
    stored: (index) => page.evaluate(async (id) => (await window.pagesHarness!.read(id))!.contentHTML, ids[index]),
  };
}

describe('page editor saving', () => {
  it('writes once, 400 ms after the third of three quick keys', async () => {
    const h = await openHarness({}, true);
    await h.text(0).click();
    await h.page.clock.pauseAt(Date.now() + 1000);
    for (const key of ['a', 'b', 'c']) {
      await h.page.keyboard.press(key);
      await h.page.clock.runFor(100);
    }
    await h.page.clock.runFor(299);
    expect(await h.stored(0)).toBe('');
    expect(await h.writes()).toEqual([]);
    await h.page.clock.runFor(1);
    await expect.poll(h.writes).toEqual(['<p>abc</p>']);
    expect(await h.stored(0)).toBe('<p>abc</p>');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it.each([
    ['a flush', (h: Harness) => h.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')))],
    ['closing the page editor', (h: Harness) => h.page.evaluate(() => window.pagesHarness!.setMounted(0, false))],
  ])('writes pending text at once on %s', async (_name, act) => {
    const h = await openHarness({}, true);
    await h.text(0).click();
    await h.page.clock.pauseAt(Date.now() + 1000);
    await h.page.keyboard.type('hi');
    // The clock stands still: only the flush or the close can write now.
    await act(h);
    await expect.poll(h.writes).toEqual(['<p>hi</p>']);
    await h.context.close();
  });

  it('keeps text pending after a failed write and writes it on the retry', async () => {
    const h = await openHarness({}, true);
    const saveState = h.page.getByTestId('save-state');
    await h.text(0).click();
    await h.page.clock.pauseAt(Date.now() + 1000);
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    await h.page.keyboard.type('kept');
    await h.page.clock.runFor(400);
    await expect.poll(() => saveState.textContent()).toBe('saving');
    expect(await h.stored(0)).toBe('');
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = false));
    await h.page.clock.runFor(2000);
    await expect.poll(h.writes).toEqual(['<p>kept</p>']);
    await expect.poll(() => saveState.textContent()).toBe('saved');
    expect(h.errors.filter((e) => !e.includes('Harness write failure'))).toEqual([]);
    await h.context.close();
  });
});

describe('unsaved text of a closed page', () => {
  it('is not written over text the page got meanwhile in the same place; a banner gives it back', async () => {
    const h = await openHarness({ permissions: ['clipboard-read', 'clipboard-write'] }, true);
    const saveState = h.page.getByTestId('save-state');
    await h.page.evaluate(([id]) => window.pagesHarness!.update(id, { contentHTML: '<p>typed here</p>' }), h.ids);
    await expect.poll(() => h.text(0).textContent()).toBe('typed here');
    await h.text(0).click();
    await h.page.keyboard.press('Control+End');
    await h.page.clock.pauseAt(Date.now() + 1000);
    await h.page.keyboard.type(' mine');
    await h.page.keyboard.press('Enter');
    await h.page.keyboard.type('and more');
    // The editor closes with its text unsaved, and that write fails.
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await expect.poll(() => saveState.textContent()).toBe('saving');
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = false));
    // Before the retry, the flow changes the same line of the stored page.
    await h.page.evaluate(([id]) => window.pagesHarness!.update(id, { contentHTML: '<p>typed here moved in</p>' }), h.ids);
    await h.page.clock.runFor(2000);

    const banner = h.page.locator('.top-banner.unsaved-text');
    await expect.poll(() => banner.getAttribute('role')).toBe('alert');
    expect(await banner.locator('.banner-text').textContent()).toMatch(
      /^A change to page 1 of “.+” could not be saved because the page changed meanwhile\. Copy your text to keep it\.$/,
    );
    expect(await h.stored(0)).toBe('<p>typed here moved in</p>');
    await expect.poll(() => saveState.textContent()).toBe('saved');

    await banner.getByRole('button', { name: 'Copy text' }).click();
    await expect.poll(() => banner.getByRole('button', { name: 'Copied' }).count()).toBe(1);
    expect(await h.page.evaluate(() => navigator.clipboard.readText())).toBe('typed here mine\nand more');
    // It stays until dismissed.
    await h.page.clock.runFor(20_000);
    expect(await banner.count()).toBe(1);
    await banner.getByRole('button', { name: 'Dismiss message' }).click();
    expect(await banner.count()).toBe(0);
    expect(h.errors.filter((e) => !e.includes('Harness write failure'))).toEqual([]);
    await h.context.close();
  });
});

describe('page editor', () => {
  it('shows the placeholder and names the page in its label', async () => {
    const h = await openHarness();
    await expect.poll(() => h.text(1).getAttribute('aria-label')).toBe('Page 2 text');
    expect(await h.text(0).getAttribute('aria-label')).toBe('Page 1 text');
    const placeholder = await h.text(1).evaluate((el) => getComputedStyle(el.querySelector('p')!, '::before').content);
    expect(placeholder).toBe('"Start writing…"');
    await h.context.close();
  });

  it('takes in a record changed elsewhere only while idle', async () => {
    const h = await openHarness();
    const update = (html: string) =>
      h.page.evaluate(([id, contentHTML]) => window.pagesHarness!.update(id, { contentHTML }), [h.ids[0], html]);
    await h.text(0).click();
    await update('<p>while focused</p>');
    await h.page.getByTestId('outside').click();
    // The change made during focus stays out until a later change of the record.
    expect(await h.text(0).textContent()).toBe('');
    await update('<p>from elsewhere</p>');
    await expect.poll(() => h.text(0).textContent()).toBe('from elsewhere');
    // Both writes are the ones made elsewhere: the editor wrote nothing back.
    expect(await h.writes()).toEqual(['<p>while focused</p>', '<p>from elsewhere</p>']);
    await h.context.close();
  });

  it('gives keys typed during a typing hold, in order, to the page that takes the caret', async () => {
    const h = await openHarness();
    await h.page.evaluate(
      ([first, second]) =>
        Promise.all([
          window.pagesHarness!.update(first, { contentHTML: '<p>here</p>' }),
          window.pagesHarness!.update(second, { contentHTML: '<p>next</p><p>more</p>' }),
        ]),
      h.ids,
    );
    await expect.poll(() => h.text(1).textContent()).toBe('nextmore');
    await expect.poll(() => h.text(0).textContent()).toBe('here');
    await h.text(0).click();
    await h.page.keyboard.press('End');
    await h.page.evaluate(() => window.pagesHarness!.startHold(0));
    await h.page.keyboard.type('ab');
    await h.page.keyboard.press('Enter');
    await h.page.keyboard.type('cd');
    await h.page.keyboard.press('Backspace');
    expect(await h.text(0).textContent()).toBe('here');
    await h.page.evaluate(([id]) => window.pagesHarness!.requestFocus({ id, blocks: 1 }), [h.ids[1]]);
    await expect.poll(() => h.text(1).innerHTML()).toBe('<p>nextab</p><p>c</p><p>more</p>');
    await h.page.keyboard.type('!');
    await expect.poll(() => h.text(1).innerHTML()).toBe('<p>nextab</p><p>c!</p><p>more</p>');
    expect(await h.text(0).innerHTML()).toBe('<p>here</p>');
    await h.context.close();
  });

  it('opens links on Ctrl-click only for web, mail and phone addresses', async () => {
    const h = await openHarness();
    await h.page.evaluate(() => {
      const opened: string[] = [];
      (window as unknown as { opened: string[] }).opened = opened;
      window.open = (url?: string | URL) => {
        opened.push(String(url));
        return {} as Window;
      };
    });
    await h.page.evaluate(
      ([id]) =>
        window.pagesHarness!.update(id, {
          contentHTML: '<p><a href="ftp://example.com/f">ftp</a> and <a href="https://example.com/x">web</a></p>',
        }),
      [h.ids[0]],
    );
    await h.text(0).locator('a', { hasText: 'ftp' }).waitFor();
    await h.text(0).locator('a', { hasText: 'ftp' }).click({ modifiers: ['Control'] });
    await h.text(0).locator('a', { hasText: 'web' }).click();
    await h.text(0).locator('a', { hasText: 'web' }).click({ modifiers: ['Control'] });
    await expect.poll(() => h.page.evaluate(() => (window as unknown as { opened: string[] }).opened)).toEqual([
      'https://example.com/x',
    ]);
    await h.context.close();
  });
});

describe('stored page HTML in the engine', () => {
  const PNG = 'data:image/png;base64,iVBORw0KGgo=';
  it.each([
    ['highlight', '<p><mark data-highlight="#A8F0A0">x</mark></p>', '<p><mark data-highlight="#A8F0A0" style="background-color: rgb(168, 240, 160);">x</mark></p>'],
    ['continuation and overflow', '<p data-cont="yes" data-ovf="1">rest</p><h2 data-ovf="1">t</h2><p></p>', '<p data-cont="1" data-ovf="1">rest</p><h2 data-ovf="1">t</h2><p></p>'],
    [
      'picture in line',
      `<figure data-pageimage="1"><img src="${PNG}" width="100.4" height="100"></figure><p></p>`,
      `<figure src="${PNG}" width="100.4" height="100" data-pageimage="1" class="pn-figure" style="height: 128px;"><img src="${PNG}" width="100" height="100" alt="Picture" draggable="false" style="width: 100px; height: 100px;"></figure><p></p>`,
    ],
    ['link', '<p><a href="https://example.com">l</a></p>', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com">l</a></p>'],
  ])('%s', async (_name, html, expected) => {
    const h = await openHarness();
    await h.page.evaluate(([id, contentHTML]) => window.pagesHarness!.update(id, { contentHTML }), [h.ids[0], html]);
    const editorHtml = () => h.text(0).evaluate((el) => (el as HTMLElement & { editor: { getHTML(): string } }).editor.getHTML());
    await expect.poll(editorHtml).toBe(expected);
    await h.context.close();
  });
});

describe('page details and page ends', () => {
  it('stores tags, swallows Enter in the title, removes the date row and toggles the bookmark', async () => {
    const h = await openHarness();
    const first = h.page.locator(`.page[data-page-id="${h.ids[0]}"]`);
    const stored = () => h.page.evaluate(async (id) => (await window.pagesHarness!.read(id))!, h.ids[0]);
    await first.getByLabel('Tags', { exact: true }).fill('a, ,b,');
    await expect.poll(async () => (await stored()).tags).toEqual(['a', 'b']);
    expect(await first.getByLabel('Tags', { exact: true }).inputValue()).toBe('a, ,b,');
    const title = first.getByLabel('Entry title');
    await title.fill('A title');
    await title.press('Enter');
    await expect.poll(async () => (await stored()).title).toBe('A title');
    expect(await title.inputValue()).toBe('A title');
    await first.getByLabel('Remove date').click();
    await expect.poll(async () => [(await stored()).showDate, (await stored()).date]).toEqual([false, '']);
    expect(await first.locator('.date-row').count()).toBe(0);
    await first.getByRole('button', { name: 'Bookmark page 1', exact: true }).click();
    await expect.poll(async () => (await stored()).bookmarked).toBe(true);
    await expect.poll(() => first.getByRole('button', { name: 'Bookmark page 1', exact: true }).getAttribute('title')).toBe('Remove bookmark');
    await h.context.close();
  });

  it('hands page-start keys to the view without editing the page', async () => {
    const h = await openHarness();
    await h.page.evaluate(([id]) => {
      window.pagesHarness!.joins = false;
      return window.pagesHarness!.update(id, { contentHTML: '<p>ab</p>' });
    }, [h.ids[1]]);
    await expect.poll(() => h.text(1).textContent()).toBe('ab');
    await h.text(1).evaluate((el) => (el as HTMLElement & { editor: { commands: { focus(at: string): void } } }).editor.commands.focus('start'));
    await h.page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Page 2 text');
    for (const key of ['Backspace', 'ArrowLeft', 'ArrowUp', 'Shift+ArrowLeft', 'Control+Backspace']) await h.page.keyboard.press(key);
    expect(await h.page.evaluate(() => window.pagesHarness!.backAtStart)).toEqual(['2:Backspace', '2:ArrowLeft', '2:ArrowUp']);
    expect(await h.text(1).textContent()).toBe('ab');
    await h.context.close();
  });

  it.each([
    ['text, Backspace deletes its last character', '<p>abc</p>', '<p>ab!</p>'],
    ['an empty line after a table, no Backspace', '<table><tbody><tr><td><p>x</p></td></tr></tbody></table><p></p>', '</table><p>!</p>'],
    ['a list with room below, a line is added', '<ul><li><p>x</p></li></ul>', '<ul><li><p>x</p></li></ul><p>!</p>'],
  ])('puts the caret at the end of a page ending in %s', async (_name, html, expected) => {
    const h = await openHarness();
    // The editor element carries its live editor.
    const editorHtml = () => h.text(0).evaluate((el) => (el as HTMLElement & { editor: { getHTML(): string } }).editor.getHTML());
    await h.page.evaluate(([id, contentHTML]) => window.pagesHarness!.update(id, { contentHTML }), [h.ids[0], html]);
    await expect.poll(() => h.text(0).textContent()).not.toBe('');
    await h.page.evaluate(([id]) => window.pagesHarness!.requestFocus({ id, end: true, backspace: true }), [h.ids[0]]);
    await h.page.waitForFunction(() => document.activeElement?.classList.contains('ProseMirror'));
    await h.page.keyboard.type('!');
    await expect.poll(async () => (await editorHtml()).slice(-expected.length)).toBe(expected);
    await h.context.close();
  });
});

describe('static page', () => {
  it.each([
    ['en-US', 'Pacific/Kiritimati', 'March 5, 2024'],
    ['en-US', 'America/Adak', 'March 5, 2024'],
    ['de-DE', 'UTC', '5. März 2024'],
    ['en-GB', 'Asia/Kolkata', '5 March 2024'],
  ])('drops scripts and handlers and shows the date in %s in %s', async (locale, timezoneId, shown) => {
    const h = await openHarness({ locale, timezoneId });
    await h.page.evaluate(
      ([id]) =>
        window.pagesHarness!.update(id, {
          date: '2024-03-05',
          showDate: true,
          contentHTML:
            '<p onclick="window.ran=1">safe</p><img src="x:" onerror="window.ran=1"><script>window.ran=1</script>',
        }),
      [h.ids[0]],
    );
    await h.page.evaluate(() => window.pagesHarness!.setStatic(true));
    const staticPage = h.page.locator('.pages-harness-spread > .half > .page').first();
    await expect.poll(() => staticPage.locator('.page-date').textContent()).toBe(shown);
    const html = await staticPage.locator('.ProseMirror').innerHTML();
    expect(html).not.toMatch(/<script|onclick|onerror/);
    expect(html).toContain('safe');
    expect(await h.page.evaluate(() => (window as unknown as { ran?: number }).ran)).toBeUndefined();
    await h.context.close();
  });
});

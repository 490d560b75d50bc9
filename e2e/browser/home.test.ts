import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from '../support/browser';
import { addNotebooks, openApp, storedTitles } from '../support/homeApp';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

/** Waits for the banner to say exactly `text`. */
async function bannerSays(page: Page, text: string) {
  await page.waitForFunction((expected) => document.querySelector('.top-banner .banner-text')?.textContent === expected, text);
}

async function waitForShelf(page: Page, titles: string[]) {
  await page.waitForFunction(
    (expected) => [...document.querySelectorAll('.shelf .mini-cover-title')].map((e) => e.textContent).join('|') === expected.join('|'),
    titles,
  );
}

describe('the shelf', () => {
  it('creates "Notebook #3" from a blank name once, however often Create is pressed, and opens its cover', async () => {
    const { context, page, errors } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Notebook #1' }, { title: 'Notebook #2' }]);
    // The dialog proposes its name from the shelf as shown.
    await waitForShelf(page, ['Notebook #2', 'Notebook #1']);
    await page.getByRole('button', { name: 'Create new notebook' }).click();
    const dialog = page.getByRole('dialog', { name: 'New notebook' });
    await expect(dialog.getByLabel('Name').getAttribute('placeholder')).resolves.toBe('Notebook #3');
    expect(await dialog.locator('.theme-option.selected').getAttribute('data-theme')).toBe('classic');
    // Two presses within one task, before the dialog can re-render, and Enter on top.
    await dialog.getByLabel('Name').focus();
    await page.evaluate(() => {
      const create = [...document.querySelectorAll<HTMLButtonElement>('.modal button')].find((b) => b.textContent === 'Create')!;
      create.click();
      create.click();
      document.querySelector('.modal input')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    const cover = page.getByTestId('cover-screen');
    await cover.waitFor();
    await expect(page.getByLabel('Notebook title').inputValue()).resolves.toBe('Notebook #3');
    expect(await cover.getAttribute('data-theme')).toBe('classic');
    expect(await storedTitles(page)).toEqual(['Notebook #1', 'Notebook #2', 'Notebook #3']);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('keeps the chosen order over a reload and finds titles and owners', async () => {
    const { context, page } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Zoo' }, { title: 'apfel', owner: 'Anna' }, { title: 'Ärger' }]);
    await waitForShelf(page, ['Ärger', 'apfel', 'Zoo']);
    await page.getByLabel('Sort notebooks').selectOption('name');
    await waitForShelf(page, ['apfel', 'Ärger', 'Zoo']);
    await page.reload();
    await waitForShelf(page, ['apfel', 'Ärger', 'Zoo']);
    expect(await page.getByLabel('Sort notebooks').inputValue()).toBe('name');
    await page.getByLabel('Search notebooks by title or owner').fill('ann');
    await waitForShelf(page, ['apfel']);
    await page.getByLabel('Search notebooks by title or owner').fill('  <b>x</b> ');
    await expect(page.locator('.shelf-empty').textContent()).resolves.toBe('No notebooks match “<b>x</b>”.');
    await context.close();
  });

  it('renames, refuses a blank name, and shows names as text', async () => {
    const { context, page } = await openApp(browser);
    await addNotebooks(page, [{ title: '<img src=x onerror="window.hit=1">' }]);
    await waitForShelf(page, ['<img src=x onerror="window.hit=1">']);
    await page.getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Notebook name').fill('   ');
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Rename notebook' }).waitFor({ state: 'detached' });
    expect(await storedTitles(page)).toEqual(['<img src=x onerror="window.hit=1">']);
    await page.getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Notebook name').fill('Plans');
    await page.getByRole('dialog').getByRole('button', { name: 'Rename' }).click();
    await waitForShelf(page, ['Plans']);
    expect(await page.evaluate(() => 'hit' in window)).toBe(false);
    await context.close();
  });

  it('selects all the notebooks a search shows, in their order', async () => {
    const { context, page } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Trip' }, { title: 'Work' }, { title: 'Road trip' }]);
    await waitForShelf(page, ['Road trip', 'Work', 'Trip']);
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.getByLabel('Search notebooks by title or owner').fill('trip');
    await waitForShelf(page, ['Road trip', 'Trip']);
    const bar = page.getByRole('toolbar', { name: 'Selected notebooks' });
    await bar.getByRole('button', { name: 'Select all', exact: true }).click();
    await expect(bar.locator('.select-count').textContent()).resolves.toBe('2 selected');
    expect(await bar.getByRole('button', { name: 'Select all', exact: true }).isDisabled()).toBe(true);
    expect(await page.locator('.shelf-item.picked .pick-badge').allTextContents()).toEqual(['1', '2']);
    await page.getByRole('button', { name: 'Done' }).click();
    expect(await page.locator('.pick-badge').count()).toBe(0);
    await context.close();
  });

  it('merges C, A and B in the order they were picked and trashes the originals', async () => {
    const { context, page } = await openApp(browser);
    await addNotebooks(page, [
      { title: 'A', text: 'from A' },
      { title: 'B', text: 'from B' },
      { title: 'C', text: 'from C' },
    ]);
    await waitForShelf(page, ['C', 'B', 'A']);
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    for (const title of ['C', 'A', 'B']) await page.getByTitle(`Select ${title}`, { exact: true }).click();
    await page.getByRole('button', { name: 'Merge…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Merge notebooks' });
    await expect(dialog.locator('h2').textContent()).resolves.toBe('Merge 3 notebooks');
    expect(await dialog.textContent()).toContain('Pages are joined in the order you selected them: C → A → B.');
    await dialog.getByLabel('Name of the merged notebook').fill('All of it');
    // Enter twice within one task: one merged notebook.
    await page.evaluate(() => {
      const input = document.querySelector('.modal input[type="text"]')!;
      for (let i = 0; i < 2; i++) input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await bannerSays(page, 'Merged into “All of it”. The originals are in Trash.');
    await waitForShelf(page, ['All of it']);
    const pages = await page.evaluate(async () => {
      const all = await window.__folioStore.db.notebooks.toArray();
      const merged = all.find((n) => n.title === 'All of it')!;
      return (await window.__folioStore.loadPages(merged.id)).map((p) => p.contentHTML);
    });
    expect(pages).toEqual(['<p>from C</p>', '<p>from A</p>', '<p>from B</p>']);
    expect(await storedTitles(page)).toEqual(['A', 'All of it', 'B', 'C']);
    expect(await page.locator('.select-bar').count()).toBe(0);
    await context.close();
  });

  it('moves to the trash, restores, deletes forever and empties the trash', async () => {
    const { context, page, errors } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Old', owner: 'Ann' }, { title: 'Older' }, { title: 'Keep' }]);
    await waitForShelf(page, ['Keep', 'Older', 'Old']);
    const trashOne = async (title: string) => {
      await page.locator('.shelf-item', { has: page.getByTitle(`Open ${title}`, { exact: true }) }).getByRole('button', { name: 'Delete' }).click();
      const alert = page.getByRole('alertdialog', { name: 'Delete notebook' });
      await expect(alert.locator('h2').textContent()).resolves.toBe(`Move “${title}” to Trash?`);
      await alert.getByRole('button', { name: 'Move to Trash' }).click();
    };
    await trashOne('Old');
    await trashOne('Older');
    await waitForShelf(page, ['Keep']);
    await expect(page.locator('.menu-badge').textContent()).resolves.toBe('2');

    await page.getByRole('button', { name: /Menu/ }).click();
    await page.getByRole('menuitem', { name: 'Trash (2)' }).click();
    const panel = page.getByRole('dialog', { name: 'Trash' });
    const rows = panel.locator('.trash-row');
    await expect(rows.locator('strong').allTextContents()).resolves.toEqual(['Older', 'Old']);
    await page.waitForFunction(() => !document.querySelector('.trash-row')?.textContent?.includes('…'));
    expect(await rows.nth(1).locator('.dim').textContent()).toMatch(/^Ann · 1 pages · deleted \S/);

    await rows.nth(1).getByRole('button', { name: 'Restore' }).click();
    await waitForShelf(page, ['Old', 'Keep']);
    await rows.first().getByRole('button', { name: 'Delete forever' }).click();
    await expect(rows.first().locator('.trash-actions').textContent()).resolves.toContain('Delete forever?');
    await rows.first().getByRole('button', { name: 'Delete forever' }).click();
    await panel.getByText('Trash is empty.', { exact: false }).waitFor();
    expect(await storedTitles(page)).toEqual(['Keep', 'Old']);

    // Escape closes the panel; the root clicks its backdrop.
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    await trashOne('Keep');
    await trashOne('Old');
    await page.getByRole('button', { name: /Menu/ }).click();
    await page.getByRole('menuitem', { name: 'Trash (2)' }).click();
    await panel.getByRole('button', { name: 'Empty Trash…' }).click();
    await panel.getByText('Permanently delete everything in Trash?').waitFor();
    await panel.getByRole('button', { name: 'Empty Trash', exact: true }).click();
    await panel.getByText('Trash is empty.', { exact: false }).waitFor();
    expect(await storedTitles(page)).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('shows a failed move to the trash in the banner', async () => {
    const { context, page } = await openApp(browser);
    await addNotebooks(page, [{ title: 'Stuck' }]);
    await waitForShelf(page, ['Stuck']);
    await page.evaluate(() => {
      const table = (window.__folioStore.db as unknown as { notebooks: { hook: (name: string, fn: () => void) => void } }).notebooks;
      table.hook('updating', () => {
        throw new Error('The disk is full');
      });
    });
    await page.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('button', { name: 'Move to Trash' }).click();
    await bannerSays(page, 'The disk is full');
    expect(await page.locator('.top-banner').getAttribute('class')).toBe('top-banner error');
    await waitForShelf(page, ['Stuck']);
    await context.close();
  });
});

describe('shelf cover titles', () => {
  /**
   * Per cover: how many lines of its title show whole, how many are cut by
   * the edge of the title's box, and how many lie wholly outside it.
   */
  const titleLines = (page: Page) =>
    page.locator('.shelf .mini-cover-title').evaluateAll((titles) =>
      titles.map((title) => {
        const box = title.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(title);
        // A line's own band is one line height about the middle of its glyphs.
        const half = parseFloat(getComputedStyle(title).lineHeight) / 2;
        const middles = new Set<number>();
        for (const rect of range.getClientRects()) if (rect.width > 0) middles.add(Math.round((rect.top + rect.bottom) / 2));
        const count = { whole: 0, cut: 0, hidden: 0 };
        for (const middle of middles) {
          const [top, bottom] = [middle - half, middle + half];
          if (top >= box.top - 1 && bottom <= box.bottom + 1) count.whole += 1;
          else if (bottom <= box.top + 1 || top >= box.bottom - 1) count.hidden += 1;
          else count.cut += 1;
        }
        return { title: title.textContent, ...count };
      }),
    );

  it('shows each title whole, up to four lines, by shrinking it rather than cutting a line', async () => {
    const { context, page } = await openApp(browser);
    const long = 'A very long notebook title that goes on and on about the summer by the sea in 2024';
    await page.evaluate(async (titles) => {
      const canvas = new OffscreenCanvas(300, 200);
      canvas.getContext('2d')!.fillRect(0, 0, 300, 200);
      const picture = await canvas.convertToBlob({ type: 'image/png' });
      for (const title of titles) {
        const nb = await window.__folioStore.createNotebook(title, 'Anna Smith', '2024-03-05', 'classic');
        await window.__folioStore.updateNotebook(nb.id, { coverImage: picture });
      }
    }, ['Summer Journal', 'Letters to my grandchildren', long]);
    await page.locator('.shelf .mini-cover-photo').nth(2).waitFor();
    await page.evaluate(() => document.fonts.ready);
    await expect
      .poll(() => titleLines(page))
      .toEqual([
        { title: long, whole: 4, cut: 0, hidden: expect.any(Number) },
        { title: 'Letters to my grandchildren', whole: expect.any(Number), cut: 0, hidden: 0 },
        { title: 'Summer Journal', whole: expect.any(Number), cut: 0, hidden: 0 },
      ]);
    await context.close();
  });

  it('on a long shelf opened afresh, shows every cover in order, and the last one fitted with its picture once scrolled to', async () => {
    const { context, page } = await openApp(browser);
    const long = 'A very long notebook title that goes on and on about the summer by the sea in 2024';
    const titles = await page.evaluate(async (lastTitle) => {
      const canvas = new OffscreenCanvas(300, 200);
      canvas.getContext('2d')!.fillRect(0, 0, 300, 200);
      const picture = await canvas.convertToBlob({ type: 'image/png' });
      const now = Date.now();
      const records = Array.from({ length: 80 }, (_, i) => ({
        id: crypto.randomUUID(),
        title: i === 79 ? lastTitle : `Shelf ${i + 1}`,
        owner: 'Anna Smith',
        startDate: '2024-03-05',
        theme: 'classic',
        createdAt: now - i * 1000,
        updatedAt: now - i * 1000,
        coverImage: picture,
      }));
      await window.__folioStore.db.notebooks.bulkAdd(records);
      return records.map((record) => record.title);
    }, long);
    await page.reload();
    await waitForShelf(page, titles);
    const last = page.locator('.shelf .shelf-item').last();
    await last.scrollIntoViewIfNeeded();
    await last.locator('.mini-cover-photo').waitFor();
    await expect
      .poll(async () => (await titleLines(page)).filter((lines) => lines.title === long))
      .toEqual([{ title: long, whole: 4, cut: 0, hidden: expect.any(Number) }]);
    await context.close();
  });
});

describe('restoring backup files', () => {
  /** Backups of notebooks made and deleted in the page: name → text. */
  async function backups(page: Page, titles: string[]) {
    return page.evaluate(async (list) => {
      const out: Record<string, string> = {};
      for (const title of list) {
        const nb = await window.__folioStore.createNotebook(title, '', '', 'classic');
        out[title] = await (await window.__folioStore.buildBackup(nb.id)).text();
        await window.__folioStore.deleteNotebookForever(nb.id);
      }
      return out;
    }, titles);
  }
  const file = (name: string, text: string) => ({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  const choose = (page: Page, files: { name: string; mimeType: string; buffer: Buffer }[]) =>
    page.locator('input[type="file"][accept=".diary,application/json"]').setInputFiles(files);

  it('restores two of three files and names the one that is no backup', async () => {
    const { context, page } = await openApp(browser);
    const made = await backups(page, ['Trip', 'Work']);
    await choose(page, [file('Trip.diary', made.Trip), file('notes.txt', 'hello'), file('Work.diary', made.Work)]);
    await bannerSays(page, 'Restored 2: Trip, Work. Skipped notes.txt because it is not a Quillhaven backup file. Please select .diary files.');
    await waitForShelf(page, ['Work', 'Trip']);
    await context.close();
  });

  it('skips a clash when asked to, and asks once for two clashes with "Do the same for the rest"', async () => {
    const { context, page } = await openApp(browser);
    const made = await backups(page, ['Trip', 'Work']);
    await addNotebooks(page, [{ title: 'Trip' }, { title: 'Work' }]);
    const prompt = page.getByRole('dialog', { name: 'A notebook with this name already exists' });

    await choose(page, [file('Trip.DIARY', made.Trip)]);
    await prompt.getByRole('button', { name: 'Skip it' }).click();
    await bannerSays(page, 'Nothing was added. Skipped 1 that was already here: Trip.');

    await page.evaluate(() => {
      (window as unknown as { asked: number }).asked = 0;
      new MutationObserver((records) => {
        for (const record of records)
          for (const node of record.addedNodes)
            if (node instanceof HTMLElement && (node.matches('.clash-backdrop') || node.querySelector('.clash-backdrop')))
              (window as unknown as { asked: number }).asked++;
      }).observe(document.body, { childList: true, subtree: true });
    });
    await choose(page, [file('Trip.diary', made.Trip), file('Work.diary', made.Work)]);
    await prompt.getByLabel('Do the same for the rest (up to 1 more notebook)').check();
    await prompt.getByRole('button', { name: 'Add it as “Trip (1)”' }).click();
    await bannerSays(page, 'Restored 2 notebooks: Trip (1), Work (1).');
    expect(await prompt.count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { asked: number }).asked)).toBe(1);
    expect(await storedTitles(page)).toEqual(['Trip', 'Trip (1)', 'Work', 'Work (1)']);
    await context.close();
  });

  it('opens the cover of one clean file at once', async () => {
    const { context, page } = await openApp(browser);
    const made = await backups(page, ['Trip']);
    await choose(page, [file('Trip.diary', made.Trip)]);
    await page.getByTestId('cover-screen').waitFor();
    await expect(page.getByLabel('Notebook title').inputValue()).resolves.toBe('Trip');
    await context.close();
  });

  it('says why a backup could not be restored: made by a newer version, too large, or not a backup', async () => {
    const { context, page } = await openApp(browser);
    const made = await backups(page, ['Trip']);
    const newer = JSON.stringify({ ...JSON.parse(made.Trip), version: 2 });
    const huge = JSON.stringify({ ...JSON.parse(made.Trip), pages: Array(20001).fill({}) });
    await choose(page, [file('Newer.diary', newer)]);
    await bannerSays(page, 'This backup was made by an unsupported version.');
    await choose(page, [file('Huge.diary', huge)]);
    await bannerSays(page, 'This backup is too large to restore.');
    await choose(page, [file('Trip.diary', made.Trip), file('Newer.diary', newer), file('notes.txt', 'hello'), file('Huge.diary', huge)]);
    await bannerSays(
      page,
      'Restored 1: Trip. Skipped notes.txt because it is not a Quillhaven backup file. Please select .diary files.' +
        ' Skipped Newer.diary because it was made by an unsupported version. Skipped Huge.diary because it is too large to restore.',
    );
    expect(await storedTitles(page)).toEqual(['Trip']);
    await context.close();
  });

  it("says so when the computer's storage refuses a backup, and keeps nothing of it", async () => {
    const { context, page } = await openApp(browser);
    const made = await backups(page, ['Trip']);
    // The database gone from under the page, as when the browser's storage fails.
    await page.evaluate(() => window.__folioStore.db.close());
    await choose(page, [file('Trip.diary', made.Trip)]);
    await bannerSays(page, 'This backup could not be saved on this computer. Check that the disk has free space, then try again.');
    await page.evaluate(() => window.__folioStore.db.open());
    expect(await storedTitles(page)).toEqual([]);
    await context.close();
  });

  it('says "This is not…" for one chosen file that is no backup', async () => {
    const { context, page } = await openApp(browser);
    await choose(page, [file('junk.diary', '{"format":"other"}')]);
    await bannerSays(page, 'This is not a Quillhaven backup file. Please select a .diary file.');
    await context.close();
  });
});

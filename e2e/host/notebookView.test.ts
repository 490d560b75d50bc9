import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, withHost, type Display } from '../support/host';
import { openHostNotebook, spreadShown } from '../support/hostNotebook';

// The open notebook on the host's own engine: text overflowing the last page
// makes new pages, the book turns to them, and keys typed during the turn
// land on the new page in order.

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

describe('the open notebook in the host', () => {
  it('turns to a new page on overflow and types the keys given during the turn there', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await openHostNotebook(page, ['<p>one</p>', '<p>two</p>', '<p>three</p>', '<p></p>']);
      const rows = await page.evaluate(() => window.__folioNotebookView!.rows(2));
      const filler = Array.from({ length: rows }, (_, i) => `x${i}`);
      await page.evaluate(async (html) => {
        const v = window.__folioNotebookView!;
        await window.__folioStore!.updatePage(v.pages()[3].id, { contentHTML: html });
        await v.turnToSpread(1);
      }, filler.map((w) => `<p>${w}</p>`).join(''));
      await spreadShown(page, 1);
      await waitFor(() => page.evaluate(() => window.__folioNotebookView!.editorOf(4)!.getText().includes('x0')), 'page 4');
      await page.evaluate(() => window.__folioNotebookView!.editorOf(4)!.commands.focus('end'));
      await waitFor(() => page.evaluate(() => window.__folioNotebookView!.editorOf(4)!.view.hasFocus()), 'the caret');
      await page.keyboard.press('Enter');
      await page.keyboard.type('abc', { delay: 80 });
      await page.keyboard.press('Enter');
      await page.keyboard.type('def', { delay: 80 });
      await spreadShown(page, 2);
      const five = () => page.evaluate(() => window.__folioNotebookView!.editorOf(5)?.getText({ blockSeparator: '|' }));
      await waitFor(async () => /^abc\|def/.test((await five()) ?? ''), 'the keys on page 5');
      const expected = ['one', 'two', 'three', ...filler, 'abc', 'def'].join(' ');
      await waitFor(async () => (await page.evaluate(() => window.__folioNotebookView!.text())) === expected, 'all text in order');
      expect(await page.evaluate(() => window.__folioNotebookView!.violations())).toEqual([]);
      await page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')));
      await waitFor(() => page.evaluate(() => window.__folioNotebookView!.savedMatches()), 'the records');
      expect(await page.evaluate(async () => (await window.__folioNotebookView!.stored()).length)).toBe(6);
    });
  });

  it('saves a backup of the open notebook through the menu, and the file reads back as that notebook', async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), 'folio-backup-'));
    const file = join(folder, 'Host diary.diary');
    const host = await launchHost({ home, display, env: { FOLIO_TEST_DIALOG_ANSWER: file } });
    try {
      const page = host.page!;
      const id = await openHostNotebook(page, ['<p>first page</p>', '<p>second page</p>']);
      await page.click('button[aria-label="Notebook menu"]');
      await page.waitForSelector('[role="dialog"]');
      const [button] = await page.$$('xpath/.//button[text()="Save a backup file of this notebook"]');
      await button.click();
      await waitFor(() => page.evaluate(() => document.body.textContent?.includes('Backup saved.')), 'the saved note');
      const backup = JSON.parse(readFileSync(file, 'utf8')) as {
        notebook: { id: string; title: string };
        pages: { contentHTML: string }[];
      };
      expect(backup.notebook).toMatchObject({ id, title: 'Host diary' });
      expect(backup.pages.map((p) => p.contentHTML)).toEqual(['<p>first page</p>', '<p>second page</p>']);
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

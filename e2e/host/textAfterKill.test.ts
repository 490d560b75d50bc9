import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';
import { openHostNotebook } from '../support/hostNotebook';

// The app killed with `kill -9` at the worst moments of writing: what the
// store held before the kill is in some page after the restart, and typing
// without a pause loses at most about its last second.

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

/** The stored text of each page of the notebook, in order. */
function storedPages(page: Page, notebookId: string): Promise<string[]> {
  return page.evaluate(async (id) => {
    const pages = (await window.__folioStore!.db.pages.where('notebookId').equals(id).toArray()) as {
      pageNumber: number;
      contentHTML: string;
    }[];
    return pages.sort((a, b) => a.pageNumber - b.pageNumber).map((p) => p.contentHTML);
  }, notebookId);
}

const wordsOf = (htmls: string[]) => htmls.join(' ').replace(/<[^>]*>/g, ' ').split(/\s+/).filter(Boolean);

/** Kills the host at once and starts it again on the same home. */
async function killAndRestart(host: HostSession, home: string): Promise<HostSession> {
  host.process.kill('SIGKILL');
  await host.exited;
  const again = await launchHost({ home, display });
  await waitFor(() => again.page!.evaluate(() => !!window.__folioStore), 'the store after the restart');
  return again;
}

describe('a kill right after a change', () => {
  it('loses no text that a deletion pulled back from a page off screen', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      let page = host.page!;
      await openHostNotebook(page, ['<p>probe</p>', '<p></p>', '<p></p>', '<p></p>']);
      const rows = await page.evaluate(() => window.__folioNotebookView!.rows(2));
      const full = Array.from({ length: rows }, (_, i) => `<p>b${i}</p>`).join('');
      await page.click('.top-bar .link-btn');
      await waitFor(() => page.evaluate(() => !window.__folioNotebookView), 'the measured notebook closed');
      const id = await openHostNotebook(page, ['<p>one</p>', full, '<p data-ovf="1">pulled</p><p>stays</p>', '<p></p>']);
      await page.evaluate(() => window.__folioNotebookView!.editorOf(2)!.commands.focus('start'));
      await waitFor(() => page.evaluate(() => window.__folioNotebookView!.editorOf(2)!.view.hasFocus()), 'the caret on page 2');
      await page.keyboard.press('Home');
      await page.keyboard.down('Shift');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.up('Shift');
      await page.keyboard.press('Backspace');
      // Page 3 is stored without its first line: kill now.
      await waitFor(async () => !(await storedPages(page, id))[2].includes('pulled'), 'page 3 written', 10_000);
      host = await killAndRestart(host, home);
      page = host.page!;
      const words = wordsOf(await storedPages(page, id));
      for (const word of ['one', ...Array.from({ length: rows - 1 }, (_, i) => `b${i + 1}`), 'pulled', 'stays']) {
        expect(words).toContain(word);
      }
    } finally {
      await host.close();
      removeHome(home);
    }
  });

  it('keeps typing that went on without a pause, all but about its last second', async () => {
    const home = makeHome();
    let host = await launchHost({ home, display });
    try {
      let page = host.page!;
      const id = await openHostNotebook(page, ['<p>start</p>', '<p></p>']);
      await page.evaluate(() => window.__folioNotebookView!.editorOf(1)!.commands.focus('end'));
      await waitFor(() => page.evaluate(() => window.__folioNotebookView!.editorOf(1)!.view.hasFocus()), 'the caret on page 1');
      const typed = 'abcdefghijklmnopqrstuvwxyz'.repeat(8);
      // About 25 keys a second, never a pause of 400 ms; the kill ends it.
      void page.keyboard.type(typed, { delay: 40 }).catch(() => {});
      // When the page showed how many typed letters.
      const shown: [number, number][] = [];
      await waitFor(async () => {
        const text = (await page.evaluate(() => window.__folioNotebookView!.editorOf(1)!.getText())) as string;
        shown.push([Date.now(), text.length - 'start'.length]);
        return text.length - 'start'.length >= 100;
      }, 'a hundred letters typed');
      const killedAt = Date.now();
      host = await killAndRestart(host, home);
      page = host.page!;
      const stored = (await storedPages(page, id))[0].replace(/<[^>]*>/g, '');
      expect(`start${typed}`.startsWith(stored)).toBe(true);
      // Everything shown a second and a half before the kill is stored.
      const older = shown.filter(([at]) => at <= killedAt - 1500);
      const kept = older.length > 0 ? older[older.length - 1][1] : 0;
      expect(kept).toBeGreaterThan(40);
      expect(stored.length - 'start'.length).toBeGreaterThanOrEqual(kept);
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

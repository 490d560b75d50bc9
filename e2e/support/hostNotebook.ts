import type { Page } from 'puppeteer-core';
import type {} from '../../web/screens/notebook/viewTestHook';
import type {} from './notebookView';
import { waitFor } from './host';

/**
 * Seeds a notebook with one page per entry of `pages` through the store's
 * test hook and opens it from the root; resolves to its id once both pages
 * of the first spread are live.
 */
export async function openHostNotebook(page: Page, pages: string[]): Promise<string> {
  await waitFor(() => page.evaluate(() => !!window.__folioStore && !!window.__folioOpenNotebook), 'the test hooks');
  await page.evaluate(() => document.fonts.ready);
  const id = await page.evaluate(async (htmls) => {
    const store = window.__folioStore!;
    const notebook = (await store.createNotebook('Host diary', '', '', 'classic')) as { id: string };
    for (let i = 1; i < htmls.length; i++) await store.insertPage(notebook.id);
    const list = (await store.loadPages(notebook.id)) as { id: string }[];
    for (const [i, p] of list.entries()) await store.updatePage(p.id, { contentHTML: htmls[i] });
    window.__folioOpenNotebook!(notebook.id);
    return notebook.id;
  }, pages);
  await spreadShown(page, 0);
  return id;
}

/** Waits until spread k shows with its editors. */
export async function spreadShown(page: Page, k: number) {
  await waitFor(
    () =>
      page.evaluate((spread) => {
        const v = window.__folioNotebookView;
        if (!v || v.turning() || v.spread() !== spread) return false;
        // The view is up before its page list is loaded: an empty list is
        // not a shown spread.
        const list = v.pages();
        const left = list[2 * spread];
        return !!left && [left, list[2 * spread + 1]].every((p) => !p || v.editor(p.id));
      }, k),
    `spread ${k}`,
  );
}

import type { Page } from 'puppeteer-core';

// Notebooks made and changed through the test build's store hook
// (`window.__folioStore`) of a host page.

/** A notebook whose first page holds `html`; gives its id. */
export function addStoreNotebook(page: Page, title: string, html = `<p>${title}</p>`): Promise<string> {
  return page.evaluate(
    async (t, h) => {
      const store = (window as any).__folioStore;
      const notebook = await store.createNotebook(t, '', '', 'classic');
      const [first] = await store.loadPages(notebook.id);
      await store.updatePage(first.id, { contentHTML: h });
      return notebook.id as string;
    },
    title,
    html,
  );
}

/** Gives the notebook's first page `html`. */
export async function editStoreNotebook(page: Page, id: string, html: string): Promise<void> {
  await page.evaluate(
    async (nb, h) => {
      const store = (window as any).__folioStore;
      const [first] = await store.loadPages(nb);
      await store.updatePage(first.id, { contentHTML: h });
    },
    id,
    html,
  );
}

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { appUrl, collectErrors, launchBrowser } from '../support/browser';
import { openNotebook } from '../support/notebookView';

// The store on the engine's own IndexedDB, reached through the test build's
// `window.__folioStore`.

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

async function openApp(page: Page): Promise<void> {
  await page.goto(appUrl('/'));
  await page.waitForFunction(() => '__folioStore' in window);
}

describe('the notebook store in the browser', () => {
  it('opens the database with the stored schema', async () => {
    const page = await browser.newPage();
    await openApp(page);
    const schema = await page.evaluate(async () => {
      const store = (window as any).__folioStore;
      await store.db.notebooks.count();
      const request = indexedDB.open('folio-verse');
      const idb: IDBDatabase = await new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const tx = idb.transaction(['notebooks', 'pages', 'bookkeeping']);
      const describeStore = (name: string) => {
        const os = tx.objectStore(name);
        const indexes = [...os.indexNames].map((i) => [i, os.index(i).keyPath]);
        return { keyPath: os.keyPath, indexes };
      };
      const result = {
        version: idb.version,
        notebooks: describeStore('notebooks'),
        pages: describeStore('pages'),
        bookkeeping: describeStore('bookkeeping'),
      };
      idb.close();
      return result;
    });
    // Dexie stores its version 2 as IndexedDB version 20.
    expect(schema).toEqual({
      version: 20,
      notebooks: { keyPath: 'id', indexes: [['updatedAt', 'updatedAt']] },
      pages: {
        keyPath: 'id',
        indexes: [
          ['[notebookId+pageNumber]', ['notebookId', 'pageNumber']],
          ['bookmarked', 'bookmarked'],
          ['notebookId', 'notebookId'],
          ['pageNumber', 'pageNumber'],
        ],
      },
      bookkeeping: { keyPath: 'key', indexes: [] },
    });
    await page.close();
  });

  it('opens a database of the first version with its notebooks and pages as they were', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    // A page of the same origin that does not open the store, so that the old
    // database exists before the app first opens it.
    await page.goto(appUrl('/favicon.svg'));
    await page.evaluate(async () => {
      const request = indexedDB.open('folio-verse', 10);
      request.onupgradeneeded = () => {
        const idb = request.result;
        idb.createObjectStore('notebooks', { keyPath: 'id' }).createIndex('updatedAt', 'updatedAt');
        const pages = idb.createObjectStore('pages', { keyPath: 'id' });
        pages.createIndex('notebookId', 'notebookId');
        pages.createIndex('pageNumber', 'pageNumber');
        pages.createIndex('bookmarked', 'bookmarked');
        pages.createIndex('[notebookId+pageNumber]', ['notebookId', 'pageNumber']);
      };
      const idb: IDBDatabase = await new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const tx = idb.transaction(['notebooks', 'pages'], 'readwrite');
      tx.objectStore('notebooks').put({ id: 'old-1', title: 'Kept diary', updatedAt: 5, createdAt: 5 });
      tx.objectStore('pages').put({ id: 'old-p1', notebookId: 'old-1', pageNumber: 1, contentHTML: '<p>first words</p>' });
      await new Promise((resolve, reject) => {
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
      idb.close();
    });
    await openApp(page);
    const kept = await page.evaluate(async () => {
      const { db } = (window as any).__folioStore;
      const notebook = await db.notebooks.get('old-1');
      const pageRecord = await db.pages.get('old-p1');
      return { title: notebook?.title, text: pageRecord?.contentHTML, bookkeeping: await db.bookkeeping.count() };
    });
    expect(kept).toEqual({ title: 'Kept diary', text: '<p>first words</p>', bookkeeping: 0 });
    await context.close();
  });

  it('keeps a restored notebook with its pictures across a reload', async () => {
    const page = await browser.newPage();
    const errors = collectErrors(page);
    await openApp(page);
    const made = await page.evaluate(async () => {
      const store = (window as any).__folioStore;
      const nb = await store.createNotebook('Round trip', 'Ann', '2025-01-02', 'berry');
      const [first] = await store.loadPages(nb.id);
      const picture = new Blob([new Uint8Array([137, 80, 78, 71, 13, 10])], { type: 'image/png' });
      await store.updatePage(first.id, { contentHTML: '<p>Hello</p>', tags: ['t'], ink: picture });
      await store.updatePageObjects(first, { images: [store.makePlacedImage(picture, 1, 2, 30, 40)] });
      await store.modifyPageObjects(first.id, (p: any) => ({ shapes: [...p.shapes, store.makeStickyNote(5, 5, '#cde9ff')] }));
      await store.setBookmarked(first.id, true);
      await store.updateNotebook(nb.id, { coverImage: picture });
      const file = await store.buildBackup(nb.id);
      const restored = await store.restoreBackup(file);
      return { id: restored.id, title: restored.title, fingerprint: await store.localFingerprint(nb.id) };
    });
    expect(made.title).toBe('Round trip (1)');

    await openApp(page);
    const back = await page.evaluate(async (id) => {
      const store = (window as any).__folioStore;
      const nb = await store.db.notebooks.get(id);
      const [p] = await store.loadPages(id);
      const bytes = async (blob: Blob) => [...new Uint8Array(await blob.arrayBuffer())];
      return {
        cover: await bytes(nb.coverImage),
        ink: await bytes(p.ink),
        picture: await bytes(p.images[0].blob),
        note: [p.shapes[0].kind, p.shapes[0].fill],
        tags: p.tags,
        bookmarked: p.bookmarked,
        fingerprint: await store.localFingerprint(id),
      };
    }, made.id);
    const png = [137, 80, 78, 71, 13, 10];
    expect(back).toEqual({
      cover: png,
      ink: png,
      picture: png,
      note: ['note', '#cde9ff'],
      tags: ['t'],
      bookmarked: true,
      fingerprint: made.fingerprint,
    });
    expect(errors).toEqual([]);
    await page.close();
  });

  it('restores a link and an in-line picture as the editor wrote them, and finds an unchanged backup the same', async () => {
    const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
    const nb = await openNotebook(browser, {
      title: 'Links',
      pages: [`<p><a href="https://example.com/x">a link</a> and text</p><figure data-pageimage="1"><img src="${png}" width="200" height="100"></figure><p></p>`, ''],
    });
    const result = await nb.page.evaluate(async (notebookId) => {
      const store = window.__folioStore!;
      const [first] = (await store.loadPages(notebookId)) as { id: string }[];
      // The text exactly as the page editor writes it.
      const written = window.__folioNotebookView!.editorOf(1)!.getHTML();
      await store.updatePage(first.id, { contentHTML: written });
      const identical: boolean[] = [];
      const clash = async (info: { identical: boolean }) => {
        identical.push(info.identical);
        return 'add';
      };
      const restored = (await store.restoreBackup(await store.buildBackup(notebookId), { clash })) as { id: string };
      const [page] = (await store.loadPages(restored.id)) as { contentHTML: string }[];
      await store.restoreBackup(await store.buildBackup(restored.id), { clash });
      return { written, restored: page.contentHTML, identical };
    }, nb.notebookId);
    expect(result.written).toMatch(/<a target="_blank" rel="noopener noreferrer nofollow" href="https:\/\/example.com\/x">/);
    expect(result.written).toContain(`<figure src="${png}"`);
    expect(result.restored).toBe(result.written);
    expect(result.identical).toEqual([true, true]);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });

  it('reads page text without loading what the HTML refers to', async () => {
    const page = await browser.newPage();
    await openApp(page);
    const loaded = await page.evaluate(async () => {
      const store = (window as any).__folioStore;
      const text = store.htmlToText('<p>a<img src="/inert-probe.png"></p><p>b</p>');
      // A live picture of the same kind shows how long a request takes to start.
      await new Promise((resolve) => {
        const live = new Image();
        live.addEventListener('error', resolve);
        live.addEventListener('load', resolve);
        live.src = '/live-probe.png';
      });
      const requested = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname);
      return { text, requested };
    });
    expect(loaded.text).toBe('a b ');
    expect(loaded.requested).toContain('/live-probe.png');
    expect(loaded.requested).not.toContain('/inert-probe.png');
    await page.close();
  });
});

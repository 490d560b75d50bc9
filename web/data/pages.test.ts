import { tick, useStoreWithClock } from '../test/fakeIndexedDb';
import { describe, expect, it, vi } from 'vitest';
import { db } from './db';
import {
  htmlToText,
  insertPage,
  loadPages,
  makeShape,
  makeStickyNote,
  metaVisibility,
  searchNotebook,
  setBookmarked,
} from './pages';
import { modifyPageObjects, moveObjectToPage, updatePageMeta, updatePageObjects } from '../undo/pageEdits';
import { clearUndoJournal, undoLatest } from '../undo/journal';
import type { Page } from './types';

useStoreWithClock();

async function notebookWith(count: number): Promise<Page[]> {
  for (let i = 0; i < count; i++) await insertPage('nb');
  return loadPages('nb');
}

describe('insertPage', () => {
  it('dates and shows the first page of an empty notebook only', async () => {
    vi.setSystemTime(Date.UTC(2026, 0, 31, 23, 59));
    const [first, second] = await notebookWith(2);
    expect(first).toMatchObject({ pageNumber: 1, date: '2026-01-31', showDate: true, showTitle: true, showTags: true });
    expect(second).toMatchObject({ pageNumber: 2, date: '', showDate: false, showTitle: false, showTags: false });
    expect(second).toMatchObject({ contentHTML: '', images: [], shapes: [], ink: null, tags: [], bookmarked: false });
  });

  it('renumbers the later pages without touching their updatedAt', async () => {
    const before = await notebookWith(3);
    const now = tick();
    const made = await insertPage('nb', 2);
    const after = await loadPages('nb');
    expect(after.map((p) => p.id)).toEqual([before[0].id, made.id, before[1].id, before[2].id]);
    expect(after.map((p) => p.pageNumber)).toEqual([1, 2, 3, 4]);
    expect(after.map((p) => p.updatedAt)).toEqual([before[0].updatedAt, now, before[1].updatedAt, before[2].updatedAt]);
    // Page 1 of a notebook that has pages gets no date.
    expect((await insertPage('nb', 1)).date).toBe('');
  });

  it('appends without reading any page record', async () => {
    await notebookWith(3);
    const reads = (['get', 'getAll', 'openCursor'] as const).flatMap((method) => [
      vi.spyOn(IDBIndex.prototype, method),
      vi.spyOn(IDBObjectStore.prototype, method),
    ]);
    const made = await insertPage('nb');
    expect(made.pageNumber).toBe(4);
    expect(reads.map((spy) => spy.mock.calls.length)).toEqual(reads.map(() => 0));
    reads.forEach((spy) => spy.mockRestore());
    // The check itself sees reads: a middle insertion reads the later pages.
    const spy = vi.spyOn(IDBIndex.prototype, 'getAll');
    const cursor = vi.spyOn(IDBIndex.prototype, 'openCursor');
    await insertPage('nb', 2);
    expect(spy.mock.calls.length + cursor.mock.calls.length).toBeGreaterThan(0);
    spy.mockRestore();
    cursor.mockRestore();
  });
});

describe('page writes and updatedAt', () => {
  it('sets updatedAt on detail and object writes, not on bookmarks', async () => {
    const [page] = await notebookWith(1);
    const edited = tick();
    await updatePageMeta(page.id, { title: 'Monday', tags: ['work'] });
    expect(await db.pages.get(page.id)).toMatchObject({ title: 'Monday', tags: ['work'], updatedAt: edited });
    tick();
    await setBookmarked(page.id, true);
    expect(await db.pages.get(page.id)).toMatchObject({ bookmarked: true, updatedAt: edited });
    const moved = tick();
    await updatePageObjects(page, { shapes: [makeShape('star', 1, 2, 3, 4, '#2a2a2a')] });
    expect(await db.pages.get(page.id)).toMatchObject({ updatedAt: moved });
  });

  it('serialises object edits of one page so none is lost', async () => {
    const [page] = await notebookWith(1);
    const append = (p: Page) => ({ shapes: [...p.shapes, makeStickyNote(0, 0, '#fff3a3')] });
    const failing = modifyPageObjects(page.id, () => {
      throw new Error('boom');
    });
    await Promise.all([modifyPageObjects(page.id, append), modifyPageObjects(page.id, append), failing.catch(() => 0)]);
    await expect(failing).rejects.toThrow('boom');
    expect((await db.pages.get(page.id))!.shapes).toHaveLength(2);
    await expect(modifyPageObjects('missing', append)).resolves.toBeUndefined();
  });

  it('moves an object onto another page after the edits queued before it, as one undo step', async () => {
    clearUndoJournal();
    const [left, right] = await notebookWith(2);
    const star = makeShape('star', 10, 20, 30, 40, '#2a2a2a');
    await updatePageObjects(left, { shapes: [star] });
    const note = makeStickyNote(0, 0, '#fff3a3');
    // Neither is awaited: the move must not write over the edit queued first.
    const edit = modifyPageObjects(right.id, (p) => ({ shapes: [...p.shapes, note] }));
    const move = moveObjectToPage(left.id, right.id, 'shapes', star.id, { x: 100, y: 5, rotation: 45 });
    await Promise.all([edit, move]);
    expect((await db.pages.get(left.id))!.shapes).toEqual([]);
    expect((await db.pages.get(right.id))!.shapes).toEqual([note, { ...star, x: 100, y: 5, rotation: 45 }]);
    expect(await undoLatest()).toBe(true);
    expect((await db.pages.get(left.id))!.shapes).toEqual([star]);
    expect((await db.pages.get(right.id))!.shapes).toEqual([note]);
    // An object gone meanwhile moves nowhere.
    await moveObjectToPage(right.id, left.id, 'shapes', 'gone', { x: 1 });
    expect((await db.pages.get(right.id))!.shapes).toEqual([note]);
  });

  it('reads a record without shapes as having none', async () => {
    const [page] = await notebookWith(1);
    await db.pages.update(page.id, { shapes: undefined });
    expect((await loadPages('nb'))[0].shapes).toEqual([]);
    await modifyPageObjects(page.id, (p) => ({ shapes: [...p.shapes, makeShape('line', 0, 0, 1, 1, '#000000')] }));
    expect((await db.pages.get(page.id))!.shapes).toHaveLength(1);
  });
});

describe('metaVisibility', () => {
  const page = (extra: Partial<Page>) => ({ pageNumber: 2, date: '', title: '', tags: [], ...extra }) as Page;
  it.each([
    [{ pageNumber: 1 }, [true, true, true]],
    [{}, [false, false, false]],
    [{ date: '2024-01-01', title: 'T', tags: ['x'] }, [true, true, true]],
    [{ pageNumber: 1, showDate: false, showTitle: false, showTags: false }, [false, false, false]],
    [{ showDate: true, showTitle: null, showTags: undefined }, [true, false, false]],
  ])('%j shows %j', (extra, expected) => {
    const p = page(extra as Partial<Page>);
    expect([metaVisibility.date(p), metaVisibility.title(p), metaVisibility.tags(p)]).toEqual(expected);
  });
});

describe('text and search', () => {
  it.each([
    ['<p>a</p><p>b</p>', 'a b'],
    ['a<br>b', 'a b'],
    ['a<BR/>b<br />c', 'a b c'],
    ['<h2>x</h2><ul><li>y</li></ul><table><tr><td>z</td></tr></table>', 'x y z'],
    ['', ''],
  ])('htmlToText(%j) reads as %j', (html, expected) => {
    expect(htmlToText(html).replace(/\s+/g, ' ').trim()).toBe(expected);
  });

  it('parses outside the live document', () => {
    const before = document.body.innerHTML;
    expect(htmlToText('<img src="x.png"><script>window.ran = 1</script>t')).toBe('window.ran = 1t');
    expect(document.body.innerHTML).toBe(before);
    expect((window as { ran?: number }).ran).toBeUndefined();
  });

  it('finds one hit per page with "…" context', async () => {
    const pages = await notebookWith(4);
    const long = `${'word '.repeat(20)}needle ${'more '.repeat(20)}needle`;
    await db.pages.update(pages[0].id, { title: 'Needle day', contentHTML: '<p>short</p>' });
    await db.pages.update(pages[1].id, { contentHTML: `<p>${long}</p>` });
    await db.pages.update(pages[2].id, { tags: ['x', 'NEEDLEWORK'] });
    await db.pages.update(pages[3].id, { contentHTML: '<p>nothing here</p>' });
    const hits = await searchNotebook('nb', '  needle ');
    expect(hits.map((h) => [h.page.pageNumber, h.snippet])).toEqual([
      [1, 'Needle day short'],
      [2, `…${'word '.repeat(8)}needle ${'more '.repeat(8)}…`.replace(' …', '…')],
      [3, 'x NEEDLEWORK'],
    ]);
    expect(await searchNotebook('nb', '   ')).toEqual([]);
  });
});

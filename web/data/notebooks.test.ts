import { tick, useStoreWithClock } from '../test/fakeIndexedDb';
import { describe, expect, it, vi } from 'vitest';
import { db } from './db';
import { readBookkeeping, writeBookkeeping } from './bookkeeping';
import {
  cleanTitle,
  computeChangeStamp,
  createNotebook,
  deleteNotebookForever,
  emptyTrash,
  makeTitlesUnique,
  markOpened,
  mergeNotebooks,
  nextDefaultTitle,
  pendingDriveRemovals,
  restoreFromTrash,
  savePendingDriveRemovals,
  setDeleteFromDrive,
  trashNotebook,
  uniqueTitleAmong,
  updateNotebook,
} from './notebooks';
import { insertPage, loadPages, updatePage } from './pages';
import type { Notebook } from './types';

useStoreWithClock();

function put(title: string, extra: Partial<Notebook> = {}): Promise<string> {
  const id = crypto.randomUUID();
  const now = tick();
  return db.notebooks
    .add({ id, title, owner: '', startDate: '', theme: 'classic', createdAt: now, updatedAt: now, ...extra })
    .then(() => id);
}

const titleOf = async (id: string) => (await db.notebooks.get(id))!.title;

describe('titles', () => {
  it.each([
    ['  Trip \t to\n\nRome  ', 'Trip to Rome'],
    ['a\u0000\u0001b', 'a b'],
    ['\u0007 \u00a0\u3000\ufeff', ''],
    ['x'.repeat(120), 'x'.repeat(100)],
    [`${'x'.repeat(99)} yz`, 'x'.repeat(99)],
    // A cut inside a surrogate pair keeps the whole character out.
    [`${'x'.repeat(99)}\u{1F4D5}`, 'x'.repeat(99)],
    [`${'x'.repeat(98)}\u{1F4D5}`, `${'x'.repeat(98)}\u{1F4D5}`],
  ])('cleanTitle(%j) is %j', (input, expected) => {
    expect(cleanTitle(input)).toBe(expected);
  });

  it.each([
    ['Diary', [], 'Diary'],
    ['Diary', ['diary'], 'Diary (1)'],
    [' DIARY ', ['diary', 'diary (1)', 'DIARY (2)'.toLowerCase()], 'DIARY (3)'],
    ['Diary', ['diary', 'diary (2)'], 'Diary (1)'],
  ])('uniqueTitleAmong(%j, %j) is %j', (title, taken, expected) => {
    expect(uniqueTitleAmong(title, new Set(taken))).toBe(expected);
  });

  it('numbers a new notebook against titles in the trash too, ignoring case', async () => {
    const trashed = await put('Journal');
    await trashNotebook(trashed);
    const made = await createNotebook('JOURNAL', '', '2024-01-01', 'classic');
    expect(made.title).toBe('JOURNAL (1)');
  });

  it('fills the lowest free "Notebook #n", counting the trash and exact case only', async () => {
    await put('Notebook #1');
    await put('Notebook #02');
    await trashNotebook(await put(' Notebook #4 '));
    await put('notebook #3');
    await put('Notebook #3x');
    expect(await nextDefaultTitle()).toBe('Notebook #3');
  });

  it('repairs clashes at start-up: the oldest keeps its title, updatedAt stays', async () => {
    const older = await put('Plans', { updatedAt: 5 });
    const newer = await put('PLANS', { updatedAt: 6 });
    const messy = await put('  Two\t\tspaces ', { updatedAt: 7 });
    // Stored out of age order: the repair must sort by createdAt.
    await db.notebooks.update(older, { createdAt: 1 });
    await makeTitlesUnique();
    expect(await titleOf(older)).toBe('Plans');
    expect(await titleOf(newer)).toBe('PLANS (1)');
    expect(await titleOf(messy)).toBe('Two spaces');
    expect((await db.notebooks.toArray()).map((nb) => nb.updatedAt).sort()).toEqual([5, 6, 7]);
  });
});

describe('notebook lifecycle', () => {
  it('creates a notebook with its dated first page', async () => {
    vi.setSystemTime(Date.UTC(2025, 2, 4, 23, 30));
    const nb = await createNotebook('  My   diary ', 'Ann', '2025-03-04', 'ocean');
    expect(nb).toMatchObject({ title: 'My diary', owner: 'Ann', theme: 'ocean', createdAt: Date.now() });
    const [page] = await loadPages(nb.id);
    expect(page).toMatchObject({ pageNumber: 1, date: '2025-03-04', showDate: true, showTitle: true, showTags: true });
  });

  it('renames: blank keeps the title, own title in another case is not numbered, updatedAt moves', async () => {
    const id = await put('Garden');
    await put('Kitchen');
    const now = tick();
    await updateNotebook(id, { title: '   ' });
    expect(await db.notebooks.get(id)).toMatchObject({ title: 'Garden', updatedAt: now });
    await updateNotebook(id, { title: 'GARDEN' });
    expect(await titleOf(id)).toBe('GARDEN');
    await updateNotebook(id, { title: 'kitchen' });
    expect(await titleOf(id)).toBe('kitchen (1)');
  });

  it('removes a field passed without a value', async () => {
    const id = await put('Cover', { coverImage: new Blob([new Uint8Array([1])], { type: 'image/png' }) });
    await updateNotebook(id, { coverImage: undefined });
    expect('coverImage' in (await db.notebooks.get(id))!).toBe(false);
  });

  it('leaves updatedAt alone when opening and trashing, and sets it when restoring', async () => {
    const id = await put('Shelf', { updatedAt: 42 });
    const firstOpen = tick();
    await markOpened(id);
    expect(await db.notebooks.get(id)).toMatchObject({ lastOpenedAt: firstOpen, updatedAt: 42 });
    expect('prevOpenedAt' in (await db.notebooks.get(id))!).toBe(false);
    const secondOpen = tick();
    await markOpened(id);
    expect(await db.notebooks.get(id)).toMatchObject({ lastOpenedAt: secondOpen, prevOpenedAt: firstOpen });
    const trashedAt = tick();
    await trashNotebook(id);
    expect(await db.notebooks.get(id)).toMatchObject({ deletedAt: trashedAt, updatedAt: 42 });

    await put('shelf');
    const restoredAt = tick();
    await restoreFromTrash(id);
    const restored = (await db.notebooks.get(id))!;
    expect(restored).toMatchObject({ title: 'Shelf (1)', updatedAt: restoredAt });
    expect('deletedAt' in restored).toBe(false);
  });

  it('does nothing for ids that do not exist', async () => {
    await Promise.all([
      updateNotebook('missing', { title: 'x' }),
      markOpened('missing'),
      trashNotebook('missing'),
      restoreFromTrash('missing'),
      deleteNotebookForever('missing'),
    ]);
    expect(await db.notebooks.count()).toBe(0);
  });

  it('deletes forever with all pages, and empties only the trash', async () => {
    const kept = (await createNotebook('Kept', '', '', 'classic')).id;
    const gone = (await createNotebook('Gone', '', '', 'classic')).id;
    const alsoGone = (await createNotebook('Also gone', '', '', 'classic')).id;
    await insertPage(gone);
    await trashNotebook(gone);
    await trashNotebook(alsoGone);
    await emptyTrash();
    expect(await db.notebooks.toCollection().primaryKeys()).toEqual([kept]);
    expect((await db.pages.toArray()).map((p) => p.notebookId)).toEqual([kept]);
  });

  it('queues Drive removals only when the preference is on, once per id', async () => {
    await deleteNotebookForever('a1');
    expect(await pendingDriveRemovals()).toEqual([]);
    setDeleteFromDrive(true);
    await deleteNotebookForever('b2');
    await deleteNotebookForever('b2');
    await deleteNotebookForever('c3');
    expect(await pendingDriveRemovals()).toEqual(['b2', 'c3']);
    await savePendingDriveRemovals(['x', 'y', 'x']);
    expect(await readBookkeeping('drive:pendingRemove')).toEqual(['x', 'y']);
  });

  it.each([
    [{ a: 1 }, []],
    [[1, 'a', null, 'b'], ['a', 'b']],
    ['not a list', []],
  ])('reads a stored pending list %j as %j', async (stored, expected) => {
    await writeBookkeeping('drive:pendingRemove', stored);
    expect(await pendingDriveRemovals()).toEqual(expected);
  });

  it('gives the change stamp as the largest updatedAt of notebook and pages', async () => {
    const nb = await createNotebook('Stamp', '', '', 'classic');
    const [page] = await loadPages(nb.id);
    expect(await computeChangeStamp(nb.id, nb.updatedAt)).toBe(nb.updatedAt);
    const edited = tick();
    await updatePage(page.id, { contentHTML: '<p>x</p>' });
    expect(await computeChangeStamp(nb.id, nb.updatedAt)).toBe(edited);
    expect(await computeChangeStamp(nb.id, edited + 5)).toBe(edited + 5);
  });
});

describe('mergeNotebooks', () => {
  it('copies pages in pick order with fresh ids and keeps each first page showing its rows', async () => {
    const a = await put('A', { owner: 'Ann', startDate: '2024-05-01', theme: 'berry', lineSpacing: 1.25 });
    const b = await put('B', { owner: '', startDate: '2023-01-09' });
    const c = await put('C', { owner: ' Ann ', startDate: '' });
    for (const [id, texts] of [
      [a, ['a1', 'a2']],
      [b, ['b1']],
      [c, ['c1']],
    ] as const) {
      for (const text of texts) {
        const page = await insertPage(id);
        await db.pages.update(page.id, {
          contentHTML: `<p>${text}</p>`,
          showDate: undefined,
          showTitle: undefined,
          showTags: undefined,
          shapes: [{ id: 'shape', kind: 'line', x: 0, y: 0, width: 1, height: 1, color: '#000000' }],
        });
      }
    }
    const now = tick();
    const merged = await mergeNotebooks([c, 'missing', a, b], 'Together');
    expect(merged).toMatchObject({
      title: 'Together',
      owner: 'Ann',
      startDate: '2023-01-09',
      theme: 'classic',
      createdAt: now,
      updatedAt: now,
    });
    expect('lineSpacing' in merged).toBe(false);
    const pages = await loadPages(merged.id);
    expect(pages.map((p) => [p.pageNumber, p.contentHTML, p.showDate, p.updatedAt])).toEqual([
      [1, '<p>c1</p>', true, now],
      [2, '<p>a1</p>', true, now],
      [3, '<p>a2</p>', false, now],
      [4, '<p>b1</p>', true, now],
    ]);
    expect(new Set(pages.map((p) => p.shapes[0].id)).size).toBe(4);
    expect(pages.some((p) => p.shapes[0].id === 'shape')).toBe(false);
  });

  it('gives an empty owner for two different owners and copies the first one’s settings', async () => {
    const a = await put('A', { owner: 'Ann', lineSpacing: 0.85, marginInset: 24, showRuledLines: false });
    const b = await put('B', { owner: 'Bob' });
    const merged = await mergeNotebooks([a, b], 'a');
    expect(merged).toMatchObject({ owner: '', title: 'a (1)', lineSpacing: 0.85, marginInset: 24, showRuledLines: false });
  });

  it.each([[[]], [['missing']], [['one']], [['one', 'missing']]])('refuses %j', async (ids) => {
    await db.notebooks.add({ id: 'one', title: 'One', owner: '', startDate: '', theme: 'classic', createdAt: 1, updatedAt: 1 });
    await expect(mergeNotebooks(ids, 'x')).rejects.toThrow('Choose at least two notebooks to merge.');
    expect(await db.notebooks.count()).toBe(1);
  });
});

import { resetStore } from '../test/fakeIndexedDb';
import { beforeEach, describe, expect, it } from 'vitest';
import { buildBackup, inspectBackupBlob, localFingerprint, restoreBackup } from './backup';
import { contentFingerprint, sha256Hex } from './backupDocument';
import { db } from './db';
import { createNotebook } from './notebooks';
import { loadPages } from './pages';
import type { Page } from './types';
import GOLDEN from './__fixtures__/golden.diary?raw';

const BLANK_FINGERPRINT = '03dd80593b5b6126d89e8ce138e2e77c677756021c57492d0e565e10f9b73d2a';

const bytes = (type: string, ...values: number[]) => new Blob([new Uint8Array(values)], { type });
const bytesOf = async (blob: Blob | null | undefined) => (blob ? [...new Uint8Array(await blob.arrayBuffer())] : null);
const asBlob = (doc: unknown) => new Blob([JSON.stringify(doc)]);

beforeEach(resetStore);

async function storeGoldenNotebook(): Promise<void> {
  await db.notebooks.add({
    id: 'nb-golden-1',
    title: 'Gold "book"',
    owner: 'Ann',
    startDate: '2024-02-29',
    theme: 'forest',
    createdAt: 1700000000000,
    updatedAt: 1700000000500,
    lineSpacing: 1.25,
    marginInset: -16,
    showRuledLines: false,
    coverImage: bytes('image/png', 0x89, 0x50, 0x4e, 0x47),
    deletedAt: 1,
    lastOpenedAt: 2,
    prevOpenedAt: 3,
    lastPage: 1,
  });
  // The second page is stored first: the document follows page numbers.
  await db.pages.add({
    id: 'p2',
    notebookId: 'nb-golden-1',
    pageNumber: 2,
    title: '',
    date: '',
    contentHTML: '',
    images: [{ id: 'i2', blob: bytes('', 0), x: 0, y: 0, width: 1, height: 1, rotation: 0 }],
    ink: null,
    tags: [],
    bookmarked: false,
    createdAt: 1700000000003,
    updatedAt: 1700000000004,
  } as unknown as Page);
  await db.pages.add({
    id: 'p1',
    notebookId: 'nb-golden-1',
    pageNumber: 1,
    title: 'First',
    date: '2024-02-29',
    showDate: true,
    showTitle: false,
    showTags: true,
    contentHTML: '<p>a "q" \\ b\n\tc\u0001\ud800 é 📕</p>',
    images: [{ id: 'i1', blob: bytes('image/jpeg', 255, 216, 255), x: 10.5, y: 20, width: 100, height: 50.25, rotation: -15 }],
    shapes: [
      { id: 's1', kind: 'star', x: 1, y: 2, width: 3, height: 4, color: '#2a2a2a' },
      { id: 'n1', kind: 'note', x: 5, y: 6, width: 150, height: 150, color: '#2a2a2a', rotation: 0, wrap: true, text: 'hi', fill: '#ffc9dd' },
      { id: 'n2', kind: 'note', x: 0, y: 0, width: 90, height: 90, color: '#111111', rotation: 0, wrap: false },
    ],
    ink: bytes('image/png', 1, 2, 3),
    tags: ['x', 'y'],
    bookmarked: true,
    createdAt: 1700000000001,
    updatedAt: 1700000000002,
  });
}

describe('buildBackup', () => {
  it('writes the golden document byte for byte', async () => {
    await storeGoldenNotebook();
    const blob = await buildBackup('nb-golden-1');
    expect(blob.type).toBe('application/json');
    expect(await blob.text()).toBe(GOLDEN);
  });

  it('writes a blank notebook with the seven notebook keys only', async () => {
    const nb = await createNotebook('Plain', '', '', 'classic');
    const doc = JSON.parse(await (await buildBackup(nb.id)).text());
    expect(Object.keys(doc)).toEqual(['format', 'version', 'notebook', 'pages']);
    expect(Object.keys(doc.notebook)).toEqual(['id', 'title', 'owner', 'startDate', 'theme', 'createdAt', 'updatedAt']);
    expect(doc.pages).toHaveLength(1);
    expect(doc.pages[0]).toMatchObject({ contentHTML: '', ink: null, images: [], shapes: [] });
  });

  it('fails for a missing notebook', async () => {
    await expect(buildBackup('nope')).rejects.toThrow('Notebook not found');
  });
});

describe('fingerprint', () => {
  it('matches the known vector of one blank page', async () => {
    expect(await sha256Hex('[["","",0,0]]')).toBe(BLANK_FINGERPRINT);
    const nb = await createNotebook('Blank', '', '', 'classic');
    expect(await localFingerprint(nb.id)).toBe(BLANK_FINGERPRINT);
    expect(await inspectBackupBlob(await buildBackup(nb.id))).toEqual({ title: 'Blank', fingerprint: BLANK_FINGERPRINT });
  });

  it('depends on titles, HTML, counts and order only', async () => {
    const a = { title: 'a', contentHTML: '<p>1</p>', images: 1, shapes: 0 };
    const b = { title: 'b', contentHTML: '', images: 0, shapes: 2 };
    expect(await contentFingerprint([a, b])).not.toBe(await contentFingerprint([b, a]));
    expect(await contentFingerprint([a, b])).toBe(await contentFingerprint([{ ...a }, { ...b }]));
  });

  it.each([
    ['a notebook that is an array', { notebook: [] }, { title: 'Restored notebook' }],
    ['another tag', { format: 'other' }, null],
    ['pages as an object', { pages: {} }, null],
    ['a null page', { pages: [null] }, null],
  ])('inspects a file with %s', async (_, change, expected) => {
    const doc = { format: 'folio-verse-backup', version: 9, notebook: { title: ' Trip ' }, pages: [], ...change };
    const result = await inspectBackupBlob(asBlob(doc));
    if (expected === null) expect(result).toBeNull();
    else expect(result).toMatchObject(expected);
  });

  it('counts a GIF picture out of a file’s fingerprint, as restore drops it', async () => {
    const png = { x: 0, y: 0, width: 1, height: 1, rotation: 0, blob: 'data:image/png;base64,AQID' };
    const gif = { ...png, blob: 'data:image/gif;base64,AQID' };
    const doc = { format: 'folio-verse-backup', version: 1, notebook: { title: 'Pics' }, pages: [{ title: 'p', contentHTML: '<p>x</p>', images: [png, gif] }] };
    const inspected = await inspectBackupBlob(asBlob(doc));
    expect(inspected!.fingerprint).toBe(await contentFingerprint([{ title: 'p', contentHTML: '<p>x</p>', images: 1, shapes: 0 }]));
    const restored = await restoreBackup(asBlob(doc));
    expect(await localFingerprint(restored!.id)).toBe(inspected!.fingerprint);
  });
});

describe('round trip', () => {
  it('keeps pictures, notes, ink, tags, bookmarks and the cover', async () => {
    await storeGoldenNotebook();
    const restored = (await restoreBackup(await buildBackup('nb-golden-1')))!;
    expect(restored.id).not.toBe('nb-golden-1');
    expect(restored).toMatchObject({ title: 'Gold "book" (1)', owner: 'Ann', theme: 'forest', lineSpacing: 1.25, marginInset: -16, showRuledLines: false });
    expect(restored).not.toHaveProperty('deletedAt');
    expect(await bytesOf(restored.coverImage)).toEqual([0x89, 0x50, 0x4e, 0x47]);
    expect(restored.coverImage!.type).toBe('image/png');

    const [first, second] = await loadPages(restored.id);
    expect(first).toMatchObject({ title: 'First', tags: ['x', 'y'], bookmarked: true, showDate: true, showTitle: false, showTags: true });
    expect(first.contentHTML).toContain('a "q" \\ b');
    expect(await bytesOf(first.ink)).toEqual([1, 2, 3]);
    expect(first.images).toHaveLength(1);
    expect(first.images[0]).toMatchObject({ x: 10.5, y: 20, width: 100, height: 50.25, rotation: -15 });
    expect(await bytesOf(first.images[0].blob)).toEqual([255, 216, 255]);
    expect(first.shapes.map((s) => s.kind)).toEqual(['star', 'note', 'note']);
    expect(first.shapes[1]).toMatchObject({ text: 'hi', fill: '#ffc9dd', wrap: true });
    expect(first.shapes[2]).toMatchObject({ text: '', fill: '#fff3a3', color: '#111111' });
    // The picture without a media type cannot be trusted and is dropped.
    expect(second.images).toEqual([]);
    expect(await localFingerprint(restored.id)).not.toBe(await localFingerprint('nb-golden-1'));
  });

  it('gives the restored notebook the fingerprint of the file', async () => {
    const nb = await createNotebook('Same', '', '', 'classic');
    const [page] = await loadPages(nb.id);
    await db.pages.update(page.id, {
      contentHTML: '<p>Hello <b>there</b></p>',
      images: [{ id: 'i', blob: bytes('image/webp', 9), x: 1, y: 1, width: 5, height: 5, rotation: 0 }],
    });
    const file = await buildBackup(nb.id);
    const restored = (await restoreBackup(file))!;
    const fingerprint = await localFingerprint(nb.id);
    expect(await localFingerprint(restored.id)).toBe(fingerprint);
    expect((await inspectBackupBlob(file))!.fingerprint).toBe(fingerprint);
  });
});

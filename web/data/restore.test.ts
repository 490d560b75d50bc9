import { resetStore } from '../test/fakeIndexedDb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildBackup, restoreBackup } from './backup';
import { docToHtml, htmlToDoc, pageSchema } from '../document/schema';
import { db } from './db';
import { askNameClash, createClashMemo, setClashPrompt } from './nameClash';
import { createNotebook } from './notebooks';
import { loadPages, updatePage } from './pages';
import type { ClashInfo } from './types';

const NOW = Date.UTC(2026, 5, 1);
const PNG = 'data:image/png;base64,AQID';

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  await resetStore();
});
afterEach(() => {
  vi.useRealTimers();
  setClashPrompt(null);
});

type Doc = Record<string, unknown>;
const file = (doc: unknown) => new Blob([typeof doc === 'string' ? doc : JSON.stringify(doc)]);
const backup = (notebook: Doc = {}, pages: unknown[] = [{}], extra: Doc = {}) =>
  file({ format: 'folio-verse-backup', version: 1, notebook: { title: 'Trip', ...notebook }, pages, ...extra });

async function restoredPage(page: unknown) {
  const nb = await restoreBackup(backup({}, [page]));
  return (await loadPages(nb!.id))[0];
}

describe('refusals', () => {
  const notABackup = 'This is not a Quillhaven backup file. Please select a .diary file.';
  it.each([
    ['text that is not JSON', file('{nope'), notABackup],
    ['a JSON array', file([]), notABackup],
    ['another tag', backup({}, [], { format: 'folio-verse' }), notABackup],
    ['a null notebook', backup({}, [], { notebook: null }), notABackup],
    ['pages as an object', backup({}, [], { pages: {} }), notABackup],
    ['version "1" as text', backup({}, [], { version: '1' }), 'This backup was made by an unsupported version.'],
    ['version 2', backup({}, [], { version: 2 }), 'This backup was made by an unsupported version.'],
    ['20,001 pages', backup({}, new Array(20001).fill(0)), 'This backup is too large to restore.'],
  ])('refuses %s', async (_, blob, message) => {
    await expect(restoreBackup(blob)).rejects.toThrow(message);
    expect(await db.notebooks.count()).toBe(0);
  });

  it('fails on a null page before writing anything', async () => {
    await expect(restoreBackup(backup({}, [{}, null]))).rejects.toThrow(TypeError);
    expect(await db.notebooks.count()).toBe(0);
    expect(await db.pages.count()).toBe(0);
  });

  it('accepts 20,000 pages, a notebook that is an array and a byte-order mark', async () => {
    const big = await restoreBackup(backup({}, new Array(20000).fill(0)));
    expect(await db.pages.where('notebookId').equals(big!.id).count()).toBe(20000);
    const bom = new Blob(['\ufeff', JSON.stringify({ format: 'folio-verse-backup', version: 1, notebook: [], pages: [] })]);
    expect((await restoreBackup(bom))!.title).toBe('Restored notebook');
  }, 60_000);
});

describe('limits and defaults', () => {
  it.each<[string, Doc, Doc]>([
    ['a long title, cut then cleaned', { title: `  ${'t'.repeat(300)}` }, { title: 't'.repeat(100) }],
    ['a title of white space only', { title: ' \u3000\t ' }, { title: 'Restored notebook' }],
    ['no title', { title: 7 }, { title: 'Restored notebook' }],
    ['owner and start date', { owner: 'o'.repeat(250), startDate: '2024-01-01T00:00' }, { owner: 'o'.repeat(200), startDate: '2024-01-01' }],
    ['a theme in another case', { theme: 'Classic' }, { theme: 'classic' }],
    ['a known theme', { theme: 'mustard' }, { theme: 'mustard' }],
    ['times', { createdAt: 5, updatedAt: 6 }, { createdAt: 5, updatedAt: NOW }],
    ['a bad creation time', { createdAt: 'yesterday' }, { createdAt: NOW }],
    ['offered spacing and margin', { lineSpacing: 0.85, marginInset: -16, showRuledLines: false }, { lineSpacing: 0.85, marginInset: -16, showRuledLines: false }],
  ])('notebook: %s', async (_, notebook, expected) => {
    expect(await restoreBackup(backup(notebook))).toMatchObject(expected);
  });

  // Drive hands in its file's stamp, so that a notebook brought in does not
  // read as changed here; a stamp from the future must not outlive the restore.
  it.each<[string, number | undefined, number]>([
    ['the given time', 40, 40],
    ['a future time', NOW + 86_400_000, NOW],
    ['an endless time', Number.POSITIVE_INFINITY, NOW],
    ['no time', undefined, NOW],
  ])('notebook updatedAt: %s', async (_, updatedAt, expected) => {
    expect((await restoreBackup(backup({ updatedAt: 6 }), { updatedAt }))!.updatedAt).toBe(expected);
  });

  it.each<[string, Doc, string[]]>([
    ['spacing 0 and a tiny margin', { lineSpacing: 0, marginInset: 0.001 }, ['lineSpacing', 'marginInset']],
    ['spacing as text', { lineSpacing: '1', showRuledLines: 'yes' }, ['lineSpacing', 'showRuledLines']],
    ['a GIF cover and a cover with white space after it', { coverImage: 'data:image/gif;base64,AQID' }, ['coverImage']],
    ['a cover with a trailing newline', { coverImage: `${PNG}\n` }, ['coverImage']],
  ])('notebook: %s are left out', async (_, notebook, absent) => {
    const restored = (await restoreBackup(backup(notebook)))!;
    for (const key of absent) expect(restored).not.toHaveProperty(key);
  });

  it.each<[string, unknown, Doc]>([
    ['a number', 5, { title: '', date: '', contentHTML: '', images: [], shapes: [], ink: null, tags: [], bookmarked: false, createdAt: NOW, updatedAt: NOW }],
    ['a text', 'page', { title: '', tags: [] }],
    ['long fields', { title: 'x'.repeat(600), date: '2024-01-011', tags: ['a'.repeat(150), 3, 'b'] }, { title: 'x'.repeat(500), date: '2024-01-01', tags: ['a'.repeat(100), 'b'] }],
    ['tags that are not a list', { tags: 'a,b', bookmarked: 'true' }, { tags: [], bookmarked: false }],
    ['past times', { createdAt: 10, updatedAt: 20, bookmarked: true }, { createdAt: 10, updatedAt: 20, bookmarked: true }],
    ['future times', { createdAt: NOW + 1, updatedAt: NOW + 86_400_000 }, { createdAt: NOW, updatedAt: NOW }],
    ['endless times', { createdAt: 1e400, updatedAt: null }, { createdAt: NOW, updatedAt: NOW }],
    ['show flags', { showDate: false, showTitle: true, showTags: 'no' }, { showDate: false, showTitle: true }],
    ['unsafe HTML', { contentHTML: '<p onclick="x()">hi<script>alert(1)</script></p>' }, { contentHTML: '<p>hi</p>' }],
    ['a PNG ink', { ink: PNG }, { ink: expect.any(Blob) }],
  ])('page: %s', async (_, entry, expected) => {
    const page = await restoredPage(entry);
    expect(page).toMatchObject({ pageNumber: 1, ...expected });
    if (!('showTags' in expected)) expect(page).not.toHaveProperty('showTags');
  });

  it.each<[string, Doc | null, Doc | null]>([
    ['a picture with defaults', { blob: PNG }, { x: 0, y: 0, width: 100, height: 100, rotation: 0 }],
    ['a zero-sized picture', { blob: PNG, x: 3, width: 0, height: -5, rotation: 'a' }, { x: 3, width: 1, height: 1, rotation: 0 }],
    ['a GIF picture', { blob: 'data:image/gif;base64,AQID' }, null],
    ['a picture with white space after its data', { blob: `${PNG} ` }, null],
    ['a picture with a malformed base64 text', { blob: 'data:image/png;base64,A=QID' }, null],
    ['a picture that is not an object', null, null],
  ])('picture: %s', async (_, entry, expected) => {
    const page = await restoredPage({ images: [entry, { blob: PNG, x: 42 }] });
    expect(page.images.at(-1)).toMatchObject({ x: 42 });
    if (expected === null) expect(page.images).toHaveLength(1);
    else expect(page.images[0]).toMatchObject(expected);
  });

  it.each<[string, Doc, Doc | null]>([
    ['a sticky note of width 12 and no height', { kind: 'note', width: 12 }, { width: 90, height: 150, text: '', fill: '#fff3a3', color: '#2a2a2a', wrap: false }],
    ['a large note with a bad fill', { kind: 'note', width: 999, height: 150.6, fill: 'pink', text: 'n'.repeat(3100), wrap: true }, { width: 300, height: 151, fill: '#fff3a3', text: 'n'.repeat(3000), wrap: true }],
    ['a rectangle of width 0', { kind: 'rectangle', width: 0, color: 'c'.repeat(30) }, { width: 1, height: 60, color: 'c'.repeat(20), rotation: 0 }],
    ['a shape with a trailing space in its kind', { kind: 'star ' }, null],
    ['an unknown kind', { kind: 'cloud' }, null],
  ])('shape: %s', async (_, entry, expected) => {
    const page = await restoredPage({ shapes: [entry] });
    if (expected === null) expect(page.shapes).toEqual([]);
    else expect(page.shapes[0]).toMatchObject(expected);
  });

  it('numbers pages in file order whatever the file says', async () => {
    const nb = await restoreBackup(backup({}, [{ pageNumber: 9, title: 'a' }, { pageNumber: 1, title: 'b' }]));
    expect((await loadPages(nb!.id)).map((p) => [p.pageNumber, p.title])).toEqual([[1, 'a'], [2, 'b']]);
  });
});

describe('ids and titles', () => {
  it.each([
    ['a free well-formed id', 'abcd-1234', true],
    ['an id shorter than 8', 'abc-123', false],
    ['an id with an underscore', 'abcd_1234', false],
    ['an id that is taken', 'taken-id-1', false],
    ['an id longer than 64', 'a'.repeat(65), false],
  ])('preserveId keeps %s: %s', async (_, id, kept) => {
    await db.notebooks.add({ id: 'taken-id-1', title: 'Other', owner: '', startDate: '', theme: 'classic', createdAt: 1, updatedAt: 1 });
    const restored = (await restoreBackup(backup({ id }), { preserveId: true }))!;
    expect(restored.id === id).toBe(kept);
    expect(restored.id).toMatch(kept ? id : /^[0-9a-f-]{36}$/);
  });

  it('never keeps the id without preserveId', async () => {
    expect((await restoreBackup(backup({ id: 'abcd-1234' })))!.id).not.toBe('abcd-1234');
  });

  it('numbers a second restore of the same file and reports the rename', async () => {
    const first = { renamed: false };
    const second = { renamed: false };
    expect((await restoreBackup(backup({ title: '  Trip  ' }), { info: first }))!.title).toBe('Trip');
    expect((await restoreBackup(backup({ title: 'Trip' }), { info: second }))!.title).toBe('Trip (1)');
    expect([first.renamed, second.renamed]).toEqual([false, true]);
  });
});

describe('name clash', () => {
  it('asks for a clash with a notebook in the trash and names the identical one', async () => {
    // Two candidates whose trimmed titles match; only the second holds the same pages.
    for (const [id, title, html] of [['other-id-1', 'Trip', '<p>different</p>'], ['twin-id-1', ' trip ', '<p>same</p>']]) {
      await db.notebooks.add({ id, title, owner: '', startDate: '', theme: 'classic', createdAt: 1, updatedAt: 1, deletedAt: 2 });
      await db.pages.add({
        ...{ title: '', date: '', images: [], shapes: [], ink: null, tags: [], bookmarked: false, createdAt: 1, updatedAt: 1 },
        ...{ id: `${id}-p`, notebookId: id, pageNumber: 1, contentHTML: html },
      });
    }
    const questions: ClashInfo[] = [];
    const skipped: { existingId?: string; identical?: boolean } = {};
    const result = await restoreBackup(backup({ title: 'TRIP' }, [{ contentHTML: '<p>same</p>' }]), {
      skipped,
      clash: async (info) => {
        questions.push(info);
        return 'skip';
      },
    });
    expect(result).toBeNull();
    expect(questions).toEqual([{ title: 'TRIP', numbered: 'TRIP (1)', identical: true, existingId: 'twin-id-1' }]);
    expect(skipped).toEqual({ existingId: 'twin-id-1', identical: true });
    expect(await db.notebooks.count()).toBe(2);
  });

  it('keeps a link and an in-line picture as the editor writes them, and finds an unchanged backup the same', async () => {
    const schema = pageSchema();
    const written = docToHtml(
      schema,
      htmlToDoc(schema, `<p><a href="https://example.com/x">link</a> text</p><figure data-pageimage="1"><img src="${PNG}" width="200" height="100"></figure><p></p>`),
    );
    expect(written).toMatch(/<a target="_blank" .*<figure src="data:image\/png/);
    const nb = await createNotebook('Links', '', '', 'classic');
    const [first] = await loadPages(nb.id);
    await updatePage(first.id, { contentHTML: written });
    const questions: ClashInfo[] = [];
    const clash = async (info: ClashInfo) => {
      questions.push(info);
      return 'add' as const;
    };
    const restored = (await restoreBackup(await buildBackup(nb.id), { clash }))!;
    expect((await loadPages(restored.id))[0].contentHTML).toBe(written);
    // The restored notebook's own backup is the same again.
    await restoreBackup(await buildBackup(restored.id), { clash });
    expect(questions.map((q) => q.identical)).toEqual([true, true]);
  });

  it.each([
    ['a link target other than a new window', '<p><a target="_top" href="https://example.com">x</a></p>', '<p><a href="https://example.com">x</a></p>'],
    ['a figure data source that is no picture', '<figure data-pageimage="1" src="data:text/html,&lt;b&gt;"></figure>', '<figure data-pageimage="1"></figure>'],
    ['a picture source on another element', `<div src="${PNG}"></div>`, '<div></div>'],
  ])('still drops %s', async (_, contentHTML, cleaned) => {
    expect((await restoredPage({ contentHTML })).contentHTML).toBe(cleaned);
  });

  it('adds under the numbered title when told to, and does not ask without a clash', async () => {
    await createNotebook('Trip', '', '', 'classic');
    const clash = vi.fn(async () => 'add' as const);
    const added = await restoreBackup(backup({ title: 'TRIP' }, [{ title: 'other' }]), { clash });
    expect(clash).toHaveBeenCalledWith(expect.objectContaining({ title: 'TRIP', numbered: 'TRIP (1)', identical: false }));
    expect(added!.title).toBe('TRIP (1)');
    await restoreBackup(backup({ title: 'Elsewhere' }), { clash });
    expect(clash).toHaveBeenCalledTimes(1);
  });

  it('remembers an answer given for all, and answers "add" with no prompt mounted', async () => {
    const info = { title: 't', numbered: 't (1)', identical: false };
    expect(await askNameClash(info, createClashMemo())).toBe('add');
    const prompt = vi.fn(async () => ({ choice: 'skip' as const, all: true }));
    setClashPrompt(prompt);
    const memo = createClashMemo();
    expect(await askNameClash(info, memo)).toBe('skip');
    expect(await askNameClash({ ...info, identical: true }, memo)).toBe('skip');
    expect(prompt).toHaveBeenCalledTimes(1);
    expect(memo.remembered).toBe('skip');
  });
});

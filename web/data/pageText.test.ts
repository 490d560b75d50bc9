import { tick, useStoreWithClock } from '../test/fakeIndexedDb';
import { describe, expect, it } from 'vitest';
import { db } from './db';
import { readAlike, replacePageText } from './pageText';
import { insertPage, loadPages, updatePage } from './pages';

useStoreWithClock();

describe('replacePageText', () => {
  it.each([
    ['writes over the text it was made from', '<p>read</p>', true, '<p>new</p>'],
    ['keeps a text written since', '<p>older</p>', false, '<p>read</p>'],
  ])('%s', async (_name, expected, written, stored) => {
    await insertPage('nb');
    const [page] = await loadPages('nb');
    await updatePage(page.id, { contentHTML: '<p>read</p>' });
    const before = (await db.pages.get(page.id))!.updatedAt;
    const at = tick();
    expect(await replacePageText(page.id, expected, '<p>new</p>')).toBe(written);
    const after = (await db.pages.get(page.id))!;
    expect(after.contentHTML).toBe(stored);
    expect(after.updatedAt).toBe(written ? at : before);
  });

  it('writes nothing for a page that is gone', async () => {
    expect(await replacePageText('missing', '', '<p>x</p>')).toBe(false);
    expect(await db.pages.count()).toBe(0);
  });
});

describe('readAlike', () => {
  it.each([
    ['an empty record and an empty paragraph', '', '<p></p>', true],
    ['the same text', '<p>a b</p>', '<p>a b</p>', true],
    ['other text', '<p>a</p>', '<p>b</p>', false],
    ['an empty record and a page with text', '', '<p>a</p>', false],
    ['two spaces and one', '<p>a  b</p>', '<p>a b</p>', false],
  ])('%s', (_name, a, b, alike) => {
    expect(readAlike(a, b)).toBe(alike);
    expect(readAlike(b, a)).toBe(alike);
  });
});

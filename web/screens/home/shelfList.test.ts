import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Notebook } from '../../data/types';
import { HOME_SORT_KEY } from './constants';
import { readHomeSort, shelfList, titleClass, type HomeSort } from './shelfList';

const nb = (title: string, fields: Partial<Notebook> = {}): Notebook => ({
  id: title,
  title,
  owner: '',
  startDate: '',
  theme: 'classic',
  createdAt: 0,
  updatedAt: 0,
  ...fields,
});
const titles = (list: Notebook[]) => list.map((n) => n.title);

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('readHomeSort', () => {
  it.each([
    [null, 'recent'],
    ['name', 'name'],
    ['created', 'created'],
    ['recent', 'recent'],
    ['size', 'recent'],
    ['Name', 'recent'],
  ])('reads %s as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem(HOME_SORT_KEY, stored);
    expect(readHomeSort()).toBe(expected);
  });

  it('reads "recent" when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readHomeSort()).toBe('recent');
  });
});

describe('the shelf list', () => {
  it('finds the search in titles and owners, ignoring case and the trash', () => {
    const list = [nb('Planning'), nb('Plans'), nb('Diary', { owner: 'Anna' }), nb('Annals', { deletedAt: 5 })];
    expect(titles(shelfList(list, '  ANN ', 'recent'))).toEqual(['Planning', 'Diary']);
    expect(titles(shelfList(list, 'zzz', 'recent'))).toEqual([]);
    expect(titles(shelfList(list, '   ', 'recent'))).toEqual(['Planning', 'Plans', 'Diary']);
  });

  it.each<[HomeSort, Notebook[], string[]]>([
    ['name', [nb('Zoo'), nb('Ärger'), nb('apfel')], ['apfel', 'Ärger', 'Zoo']],
    ['created', [nb('old', { createdAt: 1 }), nb('new', { createdAt: 3 }), nb('mid', { createdAt: 2 })], ['new', 'mid', 'old']],
    // Opened yesterday beats edited today when that edit is older than the opening.
    [
      'recent',
      [nb('edited', { updatedAt: 200 }), nb('opened', { updatedAt: 10, lastOpenedAt: 300 }), nb('never', { updatedAt: 100 })],
      ['opened', 'edited', 'never'],
    ],
    // Equal keys keep the given order (the live query's newest update first).
    ['recent', [nb('b', { updatedAt: 5 }), nb('a', { updatedAt: 5 }), nb('c', { updatedAt: 5 })], ['b', 'a', 'c']],
    ['name', [nb('x', { id: '1' }), nb('X', { id: '2' })], ['x', 'X']],
  ])('sorts by %s', (sort, list, expected) => {
    expect(titles(shelfList(list, '', sort))).toEqual(expected);
  });

  it.each([
    [18, ''],
    [19, 'long'],
    [40, 'long'],
    [41, 'longer'],
  ])('a title of %d characters gets class "%s"', (length, expected) => {
    expect(titleClass('x'.repeat(length))).toBe(expected);
  });
});

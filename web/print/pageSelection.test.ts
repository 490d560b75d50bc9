import { describe, expect, it } from 'vitest';
import type { Page } from '../data/types';
import { pageRecord } from '../test/pageRecord';
import { isBlankPage, pagesWithNumbers, parsePageList } from './pageSelection';

const page = (pageNumber: number, changes: Partial<Page> = {}) => pageRecord({ id: `p${pageNumber}`, pageNumber, ...changes });

describe('parsePageList', () => {
  const t = (text: string, max: number, expected: number[]) => expect(parsePageList(text, max)).toEqual(expected);

  it('reads numbers and ranges within 1 to max, sorted without repeats', () => {
    t('5-2', 10, [2, 3, 4, 5]);
    t('8-20', 10, [8, 9, 10]);
    t('4, 7, 11, 18', 12, [4, 7, 11]);
    t('x, 3-3, 2', 12, [2, 3]);
    t(' 3 - 1 ,2,2, 0, 13 ', 12, [1, 2, 3]);
    t('-5', 12, []);
    t('', 12, []);
    t('1.5, 2a, 4', 12, [4]);
  });

  it('walks only the part of a huge range inside the notebook', () => {
    t('1-99999999999', 3, [1, 2, 3]);
    t('99999999990-99999999999', 3, []);
  });
});

describe('pagesWithNumbers and isBlankPage', () => {
  it('keeps notebook order whatever the list order', () => {
    const pages = [page(1), page(2), page(3)];
    expect(pagesWithNumbers(pages, [3, 1]).map((p) => p.id)).toEqual(['p1', 'p3']);
  });

  it('counts a page blank only without title, text, pictures, shapes and ink', () => {
    const cases: [Partial<Page>, boolean][] = [
      [{}, true],
      [{ title: '  ', contentHTML: '<p> </p><p><br></p>' }, true],
      [{ title: 'Day one' }, false],
      [{ contentHTML: '<p>word</p>' }, false],
      [{ images: [{ id: 'i', x: 0, y: 0, width: 1, height: 1, blob: null } as never] }, false],
      [{ shapes: [{ id: 's' } as never] }, false],
      [{ ink: new Blob(['x']) }, false],
      [{ contentHTML: '<figure data-pageimage="1"><img src="data:image/png;base64,AAAA" width="40" height="20"></figure>' }, false],
    ];
    for (const [changes, blank] of cases) expect(isBlankPage(page(1, changes))).toBe(blank);
  });
});

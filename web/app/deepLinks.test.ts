import { describe, expect, it, vi } from 'vitest';
import { deepLinkNotebookId, handleDeepLinks } from './deepLinks';

describe('deepLinkNotebookId', () => {
  it.each([
    [['folioverse://open/4f1c-ab12'], '4f1c-ab12'],
    [['folioverse://open/abc?page=3', 'folioverse://open/other'], 'abc'],
    [['folioverse://open/abc/more'], 'abc'],
    [['folioverse://open/'], null],
    [['https://open/abc'], null],
    [[' folioverse://open/abc'], null],
    [['FOLIOVERSE://open/abc'], null],
    [[], null],
    [null, null],
  ])('%j gives %j', (urls, id) => {
    expect(deepLinkNotebookId(urls)).toBe(id);
  });
});

describe('handleDeepLinks', () => {
  function actions(found: { deletedAt?: number } | undefined) {
    return {
      findNotebook: vi.fn(async () => found),
      markOpened: vi.fn(async () => undefined),
      openCover: vi.fn(),
      showNotice: vi.fn(),
    };
  }

  it.each([
    ['missing', undefined],
    ['in the trash', { deletedAt: 1 }],
  ])('a notebook %s shows the notice and keeps the route', async (_, found) => {
    const a = actions(found);
    await handleDeepLinks(['folioverse://open/n1'], a);
    expect(a.showNotice).toHaveBeenCalledWith(
      'That notebook is not on this computer (it may have been deleted or not restored yet).',
    );
    expect(a.openCover).not.toHaveBeenCalled();
    expect(a.markOpened).not.toHaveBeenCalled();
  });

  it('marks an existing notebook opened and opens its cover', async () => {
    const a = actions({});
    a.markOpened.mockRejectedValue(new Error('ignored'));
    await handleDeepLinks(['folioverse://open/n1'], a);
    expect(a.markOpened).toHaveBeenCalledWith('n1');
    expect(a.openCover).toHaveBeenCalledWith('n1');
    expect(a.showNotice).not.toHaveBeenCalled();
  });

  it('ignores a list that does not match without looking anything up', async () => {
    const a = actions({});
    await handleDeepLinks(['mailto:x@y.z'], a);
    expect(a.findNotebook).not.toHaveBeenCalled();
  });
});

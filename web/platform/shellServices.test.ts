import { describe, expect, it, vi } from 'vitest';
import { openExternalUrl } from './externalLinks';
import { getCurrentDeepLinks, isOpenableUrl, openDialog, openUrl, saveDialog, setCloseHandler } from './shellServices';

describe('shell services in a plain browser', () => {
  it('keeps the opener to mailto, tel, http and https', () => {
    const cases: [string, boolean][] = [
      ['https://example.com', true],
      ['http://127.0.0.1:8080/x', true],
      ['mailto:help@example.com', true],
      ['tel:+123', true],
      ['file:///etc/passwd', false],
      ['javascript:alert(1)', false],
      ['HTTPS://EXAMPLE.COM', false],
      ['folioverse://open/x', false],
    ];
    for (const [url, allowed] of cases) expect([url, isOpenableUrl(url)]).toEqual([url, allowed]);
  });

  it('answers as a cancelled dialog and has no deep links', async () => {
    expect(await openDialog({ title: 'Folder', directory: true, multiple: false })).toBeNull();
    expect(await saveDialog({ defaultPath: 'a.diary', filters: [{ name: 'Diary', extensions: ['diary'] }] })).toBeNull();
    expect(await getCurrentDeepLinks()).toBeNull();
    expect(() => setCloseHandler(async () => undefined)).not.toThrow();
  });

  it('refuses a URL outside the scope before anything opens', async () => {
    await expect(openUrl('file:///etc/passwd')).rejects.toBe('Not allowed to open file:///etc/passwd');
  });

  it('opens an allowed URL in exactly one new window', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    try {
      await openUrl('https://example.com/a');
      expect(await openExternalUrl('https://example.com/b')).toBe(true);
      expect(open.mock.calls.map((call) => call[0])).toEqual(['https://example.com/a', 'https://example.com/b']);
    } finally {
      open.mockRestore();
    }
  });
});

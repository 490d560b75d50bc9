import { resetStore } from '../test/fakeIndexedDb';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeEach, describe, expect, it } from 'vitest';
import { createNotebook } from '../data/notebooks';
import { loadPages } from '../data/pages';
import { reportUnsavedPageText } from '../editor/unsavedPageText';
import { UnsavedTextBanner } from './UnsavedTextBanner';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => resetStore());

const text = (container: HTMLElement) => container.querySelector('.unsaved-text .banner-text')?.textContent ?? null;

// The page look-ups run in the fake database: let React commit while they do.
async function until(check: () => boolean) {
  for (let i = 0; i < 200 && !check(); i++) await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
}

describe('the unsaved-text banner', () => {
  it('shows each report in turn, with its page where the page is known, until dismissed', async () => {
    const notebook = await createNotebook('Garden', '', '', 'classic');
    const [page] = await loadPages(notebook.id);
    const container = document.createElement('div');
    const root = createRoot(container);
    act(() => root.render(<UnsavedTextBanner />));
    expect(text(container)).toBeNull();

    act(() => {
      reportUnsavedPageText({ pageId: page.id, html: '<p>first</p>' });
      reportUnsavedPageText({ pageId: 'gone', html: '<p>second</p>' });
    });
    await until(() => text(container) !== null);
    expect(text(container)).toBe('A change to page 1 of “Garden” could not be saved because the page changed meanwhile. Copy your text to keep it.');
    const dismiss = () => act(() => container.querySelector<HTMLButtonElement>('.banner-x')!.click());
    dismiss();
    await until(() => !text(container)?.includes('Garden'));
    expect(text(container)).toBe('A change to a page could not be saved because the page changed meanwhile. Copy your text to keep it.');
    dismiss();
    expect(text(container)).toBeNull();
    act(() => root.unmount());
  });
});

import '../../../test/fakeIndexedDb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { inspectBackupBlob } from '../../../data/backup';
import { db } from '../../../data/db';
import { createNotebook } from '../../../data/notebooks';
import { resetStore } from '../../../test/fakeIndexedDb';
import { AppProvider } from '../../../platform/AppContext';
import { SaveFailureBanner } from '../../../platform/SaveFailureBanner';
import { backupFileName, NotebookMenu, type SaveFile } from './NotebookMenu';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
beforeEach(async () => {
  await resetStore();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe('backupFileName', () => {
  it.each([
    ['Trip', 'Trip.diary'],
    ['', 'Notebook.diary'],
    ['../../etc/passwd', '.._.._etc_passwd.diary'],
    ['a\\b:c*d?e"f<g>h|i', 'a_b_c_d_e_f_g_h_i.diary'],
    ['日'.repeat(100), `${'日'.repeat(83)}.diary`],
  ])('proposes %j as %j', (title, name) => {
    expect(backupFileName(title)).toBe(name);
  });
});

async function renderMenu(title: string, saveFile?: SaveFile) {
  const notebook = await createNotebook(title, '', '', 'classic');
  await act(async () =>
    root.render(
      <AppProvider>
        <SaveFailureBanner />
        <NotebookMenu notebook={notebook} onClose={() => undefined} onCloseNotebook={() => undefined} saveFile={saveFile} />
      </AppProvider>,
    ),
  );
  return notebook;
}

const button = (text: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === text)!;
const status = () => [...container.querySelectorAll('p.dim')].map((p) => p.textContent).filter((t) => !/Backup files|Everything|Version/.test(t ?? ''));

describe('the backup item', () => {
  it.each([
    ['saved', async () => true, ['Backup saved.']],
    ['cancelled', async () => false, []],
    ['failed with a message', async () => Promise.reject(new Error('Disk full (os error 28)')), ['Disk full (os error 28)']],
    ['failed without one', async () => Promise.reject(new Error('')), ['Backup failed']],
  ] as [string, () => Promise<boolean>, string[]][])('shows the status when %s', async (_name, answer, shown) => {
    const saveFile = vi.fn(answer);
    const notebook = await renderMenu('Plans/2024', saveFile);
    await act(async () => button('Save a backup file of this notebook').click());
    await vi.waitFor(() => expect(saveFile).toHaveBeenCalled());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(status()).toEqual(shown);
    const [blob, name, extension] = saveFile.mock.calls[0] as unknown as [Blob, string, string];
    expect([name, extension]).toEqual(['Plans_2024.diary', 'diary']);
    expect((await inspectBackupBlob(blob))?.title).toBe(notebook.title);
  });
});

describe('the paper settings', () => {
  it('show the defaults and store each choice', async () => {
    const notebook = await renderMenu('Diary');
    const [spacing, margins] = [...container.querySelectorAll('select')];
    const ruled = [...container.querySelectorAll<HTMLInputElement>('.menu-settings input[type=checkbox]')][0];
    expect(spacing.selectedOptions[0].textContent).toBe('Normal');
    expect(margins.selectedOptions[0].textContent).toBe('Normal');
    expect(ruled.checked).toBe(true);
    const choose = (select: HTMLSelectElement, value: string) => {
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    };
    await act(async () => choose(spacing, '1.25'));
    await act(async () => choose(margins, '-16'));
    await act(async () => ruled.click());
    await vi.waitFor(async () => {
      const stored = await db.notebooks.get(notebook.id);
      expect([stored?.lineSpacing, stored?.marginInset, stored?.showRuledLines]).toEqual([1.25, -16, false]);
    });
  });
});

describe('a setting the store refuses', () => {
  it('shows in the error banner instead of passing silently', async () => {
    await renderMenu('Diary');
    const refused = vi.spyOn(db.notebooks, 'update').mockRejectedValue(new Error('QuotaExceededError'));
    const [spacing] = [...container.querySelectorAll('select')];
    spacing.value = '1.25';
    await act(async () => spacing.dispatchEvent(new Event('change', { bubbles: true })));
    await vi.waitFor(() => expect(container.querySelector('.top-banner.error')?.textContent ?? '').toContain('A change could not be saved: QuotaExceededError'));
    expect(container.querySelector('.top-banner.error')?.getAttribute('role')).toBe('alert');
    refused.mockRestore();
  });
});

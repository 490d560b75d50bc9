import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it, vi } from 'vitest';
import { FOLDER_DIALOG_TEXTS as T, FOLDER_TEXTS } from './constants';
import { chooseNotebooksFolder, setNotebooksFolder, syncNotebooksFolder } from './folderMirror';
import { NotebooksFolderDialog } from './NotebooksFolderDialog';

// A plain browser: no host to reach the folder through.
vi.mock('../../platform/host', () => ({
  isDesktop: false,
  invoke: () => Promise.reject('The desktop host is not available.'),
  listen: async () => () => undefined,
}));
vi.mock('../../platform/shellServices', () => ({ openDialog: async () => null, revealItem: async () => undefined }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe('outside the desktop host', () => {
  it('shows only the heading, the one sentence and Close', () => {
    setNotebooksFolder('/somewhere');
    const container = document.createElement('div');
    const root = createRoot(container);
    act(() => root.render(<NotebooksFolderDialog onClose={() => undefined} onMessage={() => undefined} />));
    expect([...container.querySelectorAll('h2, p, button')].map((e) => e.textContent)).toEqual([
      T.heading,
      FOLDER_TEXTS.desktopOnly,
      T.close,
    ]);
    act(() => root.unmount());
  });

  it('refuses to choose a folder and passes without touching anything', async () => {
    await expect(chooseNotebooksFolder()).rejects.toThrow(FOLDER_TEXTS.desktopOnly);
    expect(await syncNotebooksFolder()).toEqual({ written: 0, added: [], skipped: [], failed: [] });
  });
});

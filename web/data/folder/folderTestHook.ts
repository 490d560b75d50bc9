// Test builds only: the host end-to-end tests drive the notebooks-folder
// mirror and its dialog through `window.__folioFolder` until the home screen
// opens the dialog. main.tsx loads this behind `__FOLIO_TEST_BUILD__`, so
// release builds never contain it.

import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import * as mirror from './folderMirror';
import { NotebooksFolderDialog } from './NotebooksFolderDialog';

/// What the dialog reported, oldest first.
const messages: [string, string][] = [];

/// Shows the dialog in a container of its own; closing it removes it.
function showFolderDialog(): void {
  const container = document.createElement('div');
  container.dataset.testid = 'folder-dialog';
  document.body.append(container);
  const root = createRoot(container);
  const close = () => {
    root.unmount();
    container.remove();
  };
  root.render(
    createElement(NotebooksFolderDialog, { onClose: close, onMessage: (kind, text) => messages.push([kind, text]) }),
  );
}

(window as unknown as { __folioFolder: unknown }).__folioFolder = { ...mirror, showFolderDialog, messages };

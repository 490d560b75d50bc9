import { resetStore } from '../../test/fakeIndexedDb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost } from '../../test/fakeFolderHost';
import { createNotebook } from '../notebooks';
import { FOLDER_DIALOG_TEXTS as T } from './constants';
import { db } from '../db';
import { FOLDER_RECORDS } from './constants';
import { loadFolderRecords, setNotebooksFolder, syncNotebooksFolder } from './folderMirror';
import { mirrorResultSentence } from './mirrorResultSentence';
import { NotebooksFolderDialog, showInLabel } from './NotebooksFolderDialog';

vi.mock('../../platform/host', async () => (await import('../../test/fakeFolderHost')).fakeHostModule());
vi.mock('../../platform/shellServices', async () =>
  (await import('../../test/fakeFolderHost')).fakeShellServicesModule(),
);

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DIR = '/home/reader/Notebooks';
// The test page's user agent is a Linux one, as in the desktop host.
const SHOW_IN = 'Show in file manager';
let container: HTMLDivElement;
let root: Root;
let messages: [string, string][];
let closed: number;

function open(): void {
  act(() =>
    root.render(
      <NotebooksFolderDialog onClose={() => (closed += 1)} onMessage={(kind, text) => messages.push([kind, text])} />,
    ),
  );
}

const buttons = () => [...container.querySelectorAll('.modal-actions button')].map((b) => b.textContent);
const button = (text: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent === text) as HTMLButtonElement;
const pathBox = () => container.querySelector('.folder-path')!;
const alert = () => container.querySelector('[role="alert"]');

async function click(element: Element): Promise<void> {
  await act(async () => {
    (element as HTMLElement).click();
  });
}

/** Clicks and waits until the dialog has reported `count` messages in all. */
async function clickUntilMessages(element: Element, count: number): Promise<void> {
  await act(async () => {
    (element as HTMLElement).click();
    await vi.waitFor(() => expect(messages).toHaveLength(count));
  });
}

beforeEach(async () => {
  await resetStore();
  fakeHost.reset();
  fakeHost.addFolder(DIR);
  localStorage.clear();
  setNotebooksFolder('');
  messages = [];
  closed = 0;
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe('showInLabel', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36', SHOW_IN],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'Show in Finder'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Edg/120.0.0.0', 'Show in Explorer'],
  ])('names the file manager of %s', (userAgent, label) => {
    expect(showInLabel(userAgent)).toBe(label);
  });
});

describe('NotebooksFolderDialog', () => {
  it('offers only Close and Choose without a folder, and closes from the backdrop but not the panel', async () => {
    open();
    expect(container.querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe(T.heading);
    expect(buttons()).toEqual([T.close, T.choose]);
    expect(pathBox().textContent).toBe(T.noFolder);
    await click(container.querySelector('.modal')!);
    expect(closed).toBe(0);
    await click(container.querySelector('.modal-backdrop')!);
    expect(closed).toBe(1);
  });

  it('chooses a folder, saves to it and reports the pass; a cancelled choice says nothing', async () => {
    await createNotebook('Trip', '', '', 'classic');
    await createNotebook('Work', '', '', 'classic');
    open();
    await click(button(T.choose));
    expect(messages).toEqual([]);

    fakeHost.dialogAnswer = DIR;
    await clickUntilMessages(button(T.choose), 1);
    expect(messages).toEqual([['note', '2 notebooks saved to the folder.']]);
    expect(pathBox().textContent).toBe(DIR);
    expect(pathBox().getAttribute('title')).toBe(DIR);
    expect(buttons()).toEqual([T.close, SHOW_IN, T.stop, T.saveNow, T.change]);
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary', 'Work.diary']);

    await click(button(SHOW_IN));
    expect(fakeHost.revealed).toEqual([DIR]);
    fakeHost.removeFolder(DIR);
    await clickUntilMessages(button(SHOW_IN), 2);
    expect(messages[1]).toEqual(['error', T.revealFailed]);
  });

  it('disables what would start another pass while one runs', async () => {
    setNotebooksFolder(DIR);
    fakeHost.removeFolder(DIR);
    await syncNotebooksFolder().catch(() => undefined);
    open();
    expect(alert()).not.toBeNull();
    const release = fakeHost.hold();
    await click(button(T.saveNow));
    expect(button(T.working).disabled).toBe(true);
    for (const text of [T.stop, T.saveNow, T.chooseAgain]) expect(button(text).disabled).toBe(true);
    for (const text of [T.close, SHOW_IN]) expect(button(text).disabled).toBe(false);
    fakeHost.addFolder(DIR);
    await act(async () => {
      release();
      await vi.waitFor(() => expect(messages).toHaveLength(1));
    });
    expect(messages).toEqual([['note', '0 notebooks saved to the folder.']]);
    expect(button(T.change).disabled).toBe(false);
  });

  it('shows a background failure at once and hides it after the next good pass', async () => {
    setNotebooksFolder(DIR);
    open();
    expect(alert()).toBeNull();
    fakeHost.removeFolder(DIR);
    await act(async () => {
      await syncNotebooksFolder().catch(() => undefined);
    });
    expect(alert()?.querySelector('.error-text')?.textContent).toBe(
      'Quillhaven could not reach your Notebooks folder. It may have been moved, renamed or deleted, or the drive may not be connected. (The notebooks folder is missing or cannot be reached.) Your notebooks in Quillhaven are not affected.',
    );
    fakeHost.addFolder(DIR);
    await act(async () => {
      await syncNotebooksFolder();
    });
    expect(alert()).toBeNull();
  });

  it('shows the stored folder once the records are read, when opened before that', async () => {
    await setNotebooksFolder('');
    await db.bookkeeping.put({ key: FOLDER_RECORDS.path, value: DIR });
    const loading = loadFolderRecords();
    open();
    expect(pathBox().textContent).toBe(T.noFolder);
    await act(async () => {
      await loading;
    });
    expect(pathBox().textContent).toBe(DIR);
    expect(buttons()).toEqual([T.close, SHOW_IN, T.stop, T.saveNow, T.change]);
  });

  it('stops using the folder and leaves its files', async () => {
    await createNotebook('Trip', '', '', 'classic');
    setNotebooksFolder(DIR);
    await syncNotebooksFolder();
    open();
    await click(button(T.stop));
    expect(pathBox().textContent).toBe(T.noFolder);
    expect(buttons()).toEqual([T.close, T.choose]);
    expect(messages).toEqual([]);
    expect(fakeHost.names(DIR)).toEqual(['Trip.diary']);
  });
});

describe('mirrorResultSentence', () => {
  it.each([
    [{ written: 2, added: [], skipped: [], failed: [] }, '2 notebooks saved to the folder.'],
    [{ written: 0, added: [], skipped: [], failed: [] }, '0 notebooks saved to the folder.'],
    [
      { written: 1, added: ['Trip', 'Work'], skipped: ['old.diary'], failed: ['Diary'] },
      '1 notebook saved to the folder; 2 added from it (Trip, Work); skipped old.diary (not a Quillhaven backup file); could not save Diary (it will be tried again).',
    ],
    [
      { written: 0, added: [], skipped: [], failed: ['Diary', 'Atlas'], tooLarge: ['Atlas'] },
      '0 notebooks saved to the folder; could not save Diary (it will be tried again); could not save Atlas (larger than 200 MB, too large to read back from the folder).',
    ],
  ])('%j reads %j', (result, sentence) => {
    expect(mirrorResultSentence(result)).toBe(sentence);
  });
});

import { resetStore } from '../../test/fakeIndexedDb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost } from '../../test/fakeFolderHost';
import { inspectBackupBlob } from '../../data/backup';
import { createNotebook } from '../../data/notebooks';
import { backUpNotebooks, createDesktopShortcut } from './homeCommands';

vi.mock('../../platform/host', async () => (await import('../../test/fakeFolderHost')).fakeHostModule());
vi.mock('../../platform/shellServices', async () => (await import('../../test/fakeFolderHost')).fakeShellServicesModule());

const DIR = '/home/reader/Backups';

beforeEach(async () => {
  await resetStore();
  fakeHost.reset();
  fakeHost.addFolder(DIR);
});

describe('backing up notebooks', () => {
  it('writes one backup per notebook, named by title, and says how many', async () => {
    const trip = await createNotebook('Trip', '', '', 'classic');
    const blank = { ...(await createNotebook('x', '', '', 'classic')), title: '' };
    fakeHost.dialogAnswer = DIR;
    expect(await backUpNotebooks([trip, blank])).toEqual({ kind: 'note', text: 'Backed up 2 notebooks.' });
    expect(fakeHost.names(DIR)).toEqual(['Notebook.diary', 'Trip.diary']);
    expect((await inspectBackupBlob(new Blob([fakeHost.text(DIR, 'Trip.diary')])))?.title).toBe('Trip');
  });

  it('says nothing for no notebooks or a cancelled folder, and shows a failure', async () => {
    const trip = await createNotebook('Trip', '', '', 'classic');
    expect(await backUpNotebooks([])).toBeNull();
    fakeHost.dialogAnswer = null;
    expect(await backUpNotebooks([trip])).toBeNull();
    fakeHost.dialogAnswer = DIR;
    fakeHost.failWhen(() => 'Could not write: No space left on device (os error 28)');
    expect(await backUpNotebooks([trip])).toEqual({ kind: 'error', text: 'Could not write: No space left on device (os error 28)' });
    expect(await backUpNotebooks([{ ...trip, id: 'gone' }])).toEqual({ kind: 'error', text: 'Notebook not found' });
  });
});

describe('desktop shortcuts', () => {
  it('passes on the host refusal, or falls back to its own text', async () => {
    fakeHost.failWhen((command) => (command === 'create_shortcut' ? 'unknown path' : undefined));
    expect(await createDesktopShortcut('a1', 'Trip')).toEqual({ kind: 'error', text: 'unknown path' });
    fakeHost.reset();
    fakeHost.failWhen(() => '   ');
    expect(await createDesktopShortcut('a1', 'Trip')).toEqual({ kind: 'error', text: 'Could not create the shortcut' });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost } from '../test/fakeFolderHost';
import { batchFileNames, saveFile, saveFilesToFolder } from './saveFile';

const saveDialogCalls: unknown[] = [];
let saveAnswer: () => Promise<string | null> = async () => null;

vi.mock('../platform/host', async () => (await import('../test/fakeFolderHost')).fakeHostModule());
vi.mock('../platform/shellServices', async () => ({
  ...(await import('../test/fakeFolderHost')).fakeShellServicesModule(),
  saveDialog: async (options: unknown) => {
    saveDialogCalls.push(options);
    return saveAnswer();
  },
}));

const DIR = '/home/reader/Backups é';
const blob = (text: string) => new Blob([text]);
const utf8 = (text: string) => new TextEncoder().encode(text).length;

beforeEach(() => {
  fakeHost.reset();
  fakeHost.addFolder(DIR);
  saveDialogCalls.length = 0;
});
afterEach(() => vi.restoreAllMocks());

describe('batch file names', () => {
  const t = (given: string[], expected: string[]) => expect(batchFileNames(given)).toEqual(expected);

  it('numbers repeats from 2 and replaces what no file system takes', () => {
    t(['Trip.diary', 'Trip.diary', 'trip.diary', 'Trip.diary'], ['Trip.diary', 'Trip (2).diary', 'trip.diary', 'Trip (3).diary']);
    t(['a/b: c?.diary', 'x\\y*"<>|.diary'], ['a_b_ c_.diary', 'x_y_____.diary']);
  });

  it('cuts a long title at a whole character so even a numbered name fits 255 bytes', () => {
    const cjk = `${'日'.repeat(100)}.diary`;
    const [first, second] = batchFileNames([cjk, cjk]);
    expect(utf8(first)).toBeLessThanOrEqual(255);
    expect(first).toBe(`${'日'.repeat(83)}.diary`);
    expect(second).toBe(`${'日'.repeat(81)} (2).diary`);
    expect(utf8(second)).toBeLessThanOrEqual(255);
  });
});

describe('saveFilesToFolder in the desktop app', () => {
  it('writes every file into the chosen folder under the plain path, in order', async () => {
    fakeHost.dialogAnswer = DIR;
    const count = await saveFilesToFolder([
      { name: 'Trip.diary', blob: blob('one') },
      { name: 'Trip.diary', blob: blob('two') },
      { name: '100% sure?.diary', blob: blob('three') },
    ]);
    expect(count).toBe(3);
    expect(fakeHost.names(DIR)).toEqual(['100% sure_.diary', 'Trip (2).diary', 'Trip.diary']);
    expect(fakeHost.text(DIR, 'Trip (2).diary')).toBe('two');
    expect(fakeHost.calls).toEqual(['write_file_at', 'write_file_at', 'write_file_at']);
  });

  it('writes nothing and gives 0 when the folder choice is cancelled', async () => {
    fakeHost.dialogAnswer = null;
    expect(await saveFilesToFolder([{ name: 'Trip.diary', blob: blob('one') }])).toBe(0);
    expect(fakeHost.calls).toEqual([]);
  });

  it('stops at the first failed write with its message; earlier files stay', async () => {
    fakeHost.dialogAnswer = DIR;
    fakeHost.failWhen((_, args) => (args instanceof Uint8Array && new TextDecoder().decode(args) === 'two' ? 'Disk full' : undefined));
    await expect(
      saveFilesToFolder([
        { name: 'A.diary', blob: blob('one') },
        { name: 'B.diary', blob: blob('two') },
        { name: 'C.diary', blob: blob('three') },
      ]),
    ).rejects.toBe('Disk full');
    expect(fakeHost.names(DIR)).toEqual(['A.diary']);
  });
});

describe('saveFile in the desktop app', () => {
  it('proposes a safe name with one filter and writes to the chosen path', async () => {
    saveAnswer = async () => `${DIR}/Chosen.pdf`;
    expect(await saveFile(blob('pdf'), 'Plans 2024/25: draft.pdf', 'pdf')).toBe(true);
    expect(saveDialogCalls).toEqual([{ defaultPath: 'Plans 2024_25_ draft.pdf', filters: [{ name: 'pdf', extensions: ['pdf'] }] }]);
    expect(fakeHost.text(DIR, 'Chosen.pdf')).toBe('pdf');
  });

  it('writes a file given in pieces as the pieces one after another', async () => {
    saveAnswer = async () => `${DIR}/Pieces.pdf`;
    const pieces = ['%PDF', '', '-1.4 ', 'é'].map((text) => new TextEncoder().encode(text));
    expect(await saveFile(pieces, 'Pieces.pdf', 'pdf')).toBe(true);
    expect(fakeHost.text(DIR, 'Pieces.pdf')).toBe('%PDF-1.4 é');
  });

  it('cancelled: false and nothing written', async () => {
    saveAnswer = async () => null;
    expect(await saveFile(blob('x'), 'Trip.diary', 'diary')).toBe(false);
    expect(fakeHost.calls).toEqual([]);
  });

  it('passes on a refused write unchanged and names a failing dialog', async () => {
    saveAnswer = async () => `${DIR}/report`;
    await expect(saveFile(blob('x'), 'Trip.diary', 'diary')).rejects.toBe('Only .diary and .pdf files can be written.');
    saveAnswer = async () => Promise.reject('no portal');
    await expect(saveFile(blob('x'), 'Trip.diary', 'diary')).rejects.toThrow('Could not open the Save dialog: no portal');
  });
});

import { describe, expect, it } from 'vitest';
import { restoreReport, type RestoreOutcome } from './restoreMessage';

const nb = (title: string) => ({ id: `id-${title}`, title });
const t = (outcome: Partial<RestoreOutcome>) =>
  restoreReport({ chosen: 1, restored: [], skipped: [], failed: [], ...outcome });

describe('the message after restoring files', () => {
  it.each<[string, Partial<RestoreOutcome>, ReturnType<typeof restoreReport>]>([
    ['one clean file opens it', { restored: [nb('Trip')] }, { open: 'id-Trip' }],
    [
      'one file that is no backup',
      { failed: ['junk.txt'] },
      { kind: 'error', text: 'This is not a Quillhaven backup file. Please select a .diary file.' },
    ],
    [
      'only failures of several files',
      { chosen: 2, failed: ['a.txt', 'b.diary'] },
      { kind: 'error', text: 'None of these are Quillhaven backup files: a.txt, b.diary. Please select .diary files.' },
    ],
    [
      'one failure among restored ones',
      { chosen: 3, restored: [nb('A'), nb('B')], failed: ['c.txt'] },
      { kind: 'error', text: 'Restored 2: A, B. Skipped c.txt because it is not a Quillhaven backup file. Please select .diary files.' },
    ],
    [
      'failures beside a skip only',
      { chosen: 3, skipped: ['Trip'], failed: ['a.txt', 'b.txt'] },
      {
        kind: 'error',
        text: 'Restored 0. Skipped a.txt, b.txt because they are not Quillhaven backup files. Please select .diary files. Skipped 1 that was already here: Trip.',
      },
    ],
    [
      'restored and skipped',
      { chosen: 3, restored: [nb('A')], skipped: ['Trip', 'Work'] },
      { kind: 'note', text: 'Restored 1 notebook: A. Skipped 2 that were already here: Trip, Work.' },
    ],
    ['several restored', { chosen: 2, restored: [nb('A'), nb('B')] }, { kind: 'note', text: 'Restored 2 notebooks: A, B.' }],
    [
      'everything skipped',
      { skipped: ['Trip'] },
      { kind: 'note', text: 'Nothing was added. Skipped 1 that was already here: Trip.' },
    ],
    ['nothing at all', { chosen: 0 }, { kind: 'note', text: 'Nothing was added.' }],
    [
      'one backup of a newer version',
      { refused: [{ name: 'New.diary', reason: 'version' }] },
      { kind: 'error', text: 'This backup was made by an unsupported version.' },
    ],
    [
      'one backup the disk had no room for',
      { refused: [{ name: 'Big.diary', reason: 'storage' }] },
      { kind: 'error', text: 'This backup could not be saved on this computer. Check that the disk has free space, then try again.' },
    ],
    [
      'several refused for different reasons, and nothing else',
      {
        chosen: 3,
        refused: [
          { name: 'a.diary', reason: 'tooLarge' },
          { name: 'b.diary', reason: 'version' },
          { name: 'c.diary', reason: 'version' },
        ],
      },
      {
        kind: 'error',
        text: 'Restored 0. Skipped b.diary, c.diary because they were made by an unsupported version. Skipped a.diary because it is too large to restore.',
      },
    ],
  ])('%s', (_, outcome, expected) => {
    expect(t(outcome)).toEqual(expected);
  });
});

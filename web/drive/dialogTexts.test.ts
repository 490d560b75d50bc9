import { describe, expect, it } from 'vitest';
import { driveSyncSummary, progressText } from './dialogTexts';
import { driveSyncStats } from './syncStats';

const run = driveSyncStats;

describe('driveSyncSummary', () => {
  it.each([
    [{ uploaded: 1 }, 'Synced. 0 notebooks brought from Drive, 1 backed up.'],
    [
      { downloaded: 2, renamed: 2, keptInDrive: 1 },
      'Synced. 2 notebooks brought from Drive (2 renamed because the name already existed), 0 backed up. 1 notebook you deleted on this computer stays in Drive and is not brought back. To get it back, use “Bring back from Drive…”.',
    ],
    [{ downloaded: 1, uploaded: 3 }, 'Synced. 1 notebook brought from Drive, 3 backed up.'],
    [{ skipped: 1 }, 'Synced. 0 notebooks brought from Drive, 0 backed up. 1 notebook skipped, as you chose.'],
    [
      { skipped: 2, keptInDrive: 3, needsDecision: 4 },
      'Synced. 0 notebooks brought from Drive, 0 backed up. 2 notebooks skipped, as you chose. 3 notebooks you deleted on this computer stay in Drive and are not brought back. To get them back, use “Bring back from Drive…”.',
    ],
    [
      { uploaded: 2, unreadable: ['Big.diary'] },
      'Synced. 0 notebooks brought from Drive, 2 backed up. 1 file in Drive could not be read and was skipped: “Big.diary”.',
    ],
    [
      { unreadable: ['a.diary', 'b.diary'], tooLarge: ['Atlas'] },
      'Synced. 0 notebooks brought from Drive, 0 backed up. 2 files in Drive could not be read and were skipped: “a.diary”, “b.diary”. 1 notebook was not backed up because it is too large to be brought back from Drive (over 200 MB): “Atlas”.',
    ],
    [
      { tooLarge: ['Atlas', 'Scans'] },
      'Synced. 0 notebooks brought from Drive, 0 backed up. 2 notebooks were not backed up because they are too large to be brought back from Drive (over 200 MB): “Atlas”, “Scans”.',
    ],
  ])('%o', (counts, text) => {
    expect(driveSyncSummary(run(counts))).toBe(text);
  });
});

describe('progressText', () => {
  it.each([
    [0, 3, '1 of 3'],
    [1, 3, '2 of 3'],
    [3, 3, '3 of 3'],
  ])('%i done of %i reads %s', (done, total, text) => {
    expect(progressText(done, total)).toBe(text);
  });
});

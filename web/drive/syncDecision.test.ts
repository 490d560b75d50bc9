import { describe, expect, it } from 'vitest';
import { syncStep, type NotebookSyncFacts } from './syncDecision';

// Stamps of this computer (stamp, stampAtSync, marks) and of Drive (remote,
// seen) come from two clocks and are compared only within each side.
describe('syncStep', () => {
  const inStep: NotebookSyncFacts = { stamp: 500, remote: 900, seen: 900, stampAtSync: 500, mark: 'm1', markAtSync: 'm1' };
  it.each<[string, Partial<NotebookSyncFacts>, { copyFirst: boolean; upload: boolean }]>([
    ['nothing changed', {}, { copyFirst: false, upload: false }],
    ['edited here', { stamp: 600, mark: 'm2' }, { copyFirst: false, upload: true }],
    // The clock here was set back: the edit's time lies below the stamp.
    ['edited here after the clock was set back', { mark: 'm2' }, { copyFirst: false, upload: true }],
    ['changed elsewhere', { remote: 950 }, { copyFirst: true, upload: false }],
    ['changed elsewhere under an older stamp', { remote: 800 }, { copyFirst: true, upload: false }],
    ['changed on both', { remote: 950, stamp: 600, mark: 'm2' }, { copyFirst: true, upload: true }],
    // The upload elsewhere tells the version it replaced. The one this
    // computer's last upload replaced too: the runs overlapped and this
    // version is in no current Drive file. Any other: a change elsewhere.
    ['changed elsewhere over the version this upload replaced too', { remote: 950, base: 880, replacedHere: 880 }, { copyFirst: true, upload: true }],
    ['changed elsewhere over the version uploaded here', { remote: 950, base: 900, replacedHere: 880 }, { copyFirst: true, upload: false }],
    ['changed elsewhere over a later version', { remote: 950, base: 920, replacedHere: 880 }, { copyFirst: true, upload: false }],
    ['changed elsewhere, last seen here by a bring-in', { remote: 950, base: 880 }, { copyFirst: true, upload: false }],
    // Records of a version that kept no marks: the stamps alone tell.
    ['nothing changed, no mark recorded', { markAtSync: undefined }, { copyFirst: false, upload: false }],
    ['edited here, no stamp recorded here', { stamp: 901, stampAtSync: undefined, markAtSync: undefined }, { copyFirst: false, upload: true }],
  ])('%s', (_name, change, step) => {
    expect(syncStep({ ...inStep, ...change })).toEqual(step);
  });
});

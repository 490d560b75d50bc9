import { afterAll, beforeAll, expect, it } from 'vitest';
import { startSyncRig, type SyncRig } from '../support/syncModel/rig';
import { runSeed, seedReport, seedsFromEnvironment, staleStampsFromEnvironment } from '../support/syncModel/scenario';

// Randomized fault injection against the fake Drive: each seed mixes local
// edits on one or two copies of the app, changes made elsewhere, files in
// Drive that no run can read, clocks set apart, faults and sync runs, and
// checks the sync's invariants after every step. A failure
// prints its seed and steps; SYNC_SEEDS=<seed>[,<seed>…] replays, and
// SYNC_VERBOSE=1 prints the steps of passing seeds too (=requests: with
// every request of each run); SYNC_STEPS sets the
// steps per seed, SYNC_STALE=0 leaves out changes elsewhere with old stamps.

// Changes elsewhere with old stamps are on in CI too (SYNC_STALE=0 leaves
// them out). Seed 1014 is one of the bench's that once lost a change; 214
// left a notebook un-backed-up after its Drive file was trashed elsewhere
// and made again by the other computer, after one computer's timed run
// overlapped the other's, and after the copy that held the other
// computer's version was trashed before it went up; 1017 once brought a
// version in twice on a loaded machine.
const CI_SEEDS = [17, 22, 23, 214, 1014, 1017];
const STEPS = Number(process.env.SYNC_STEPS ?? 30);

let rig: SyncRig;

beforeAll(async () => {
  rig = await startSyncRig();
}, 240_000);

afterAll(async () => {
  await rig?.stop();
});

it.each(seedsFromEnvironment(CI_SEEDS))(
  'seed %i keeps every notebook and goes quiet',
  async (seed) => {
    const options = { steps: STEPS, staleStamps: staleStampsFromEnvironment(true) };
    const result = await runSeed(seed, rig.fake, rig.copies, options);
    if (result.violations.length || process.env.SYNC_VERBOSE) console.log(seedReport(result));
    expect(result.violations, `seed ${seed}: see the steps printed above`).toEqual([]);
  },
  600_000,
);

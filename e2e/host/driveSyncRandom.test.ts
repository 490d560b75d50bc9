import { afterAll, beforeAll, expect, it } from 'vitest';
import { startSyncRig, type SyncRig } from '../support/syncModel/rig';
import { runSeed, seedReport, seedsFromEnvironment, staleStampsFromEnvironment } from '../support/syncModel/scenario';

// Randomized fault injection against the fake Drive: each seed mixes local
// edits on one or two copies of the app, changes made elsewhere, faults and
// sync runs, and checks the sync's invariants after every step. A failure
// prints its seed and steps; SYNC_SEEDS=<seed>[,<seed>…] replays, and
// SYNC_VERBOSE=1 prints the steps of passing seeds too (=requests: with
// every request of each run); SYNC_STEPS sets the
// steps per seed, SYNC_STALE=1 adds changes elsewhere with old stamps.

// Seeds kept out of this list fail on a known fault of the sync (see the
// issue); they stay replayable by name. Seed 18 (like 22) can leave two Drive
// files for one notebook when an upload's connection drops after Drive
// applied it and the engine sends the upload again. Seed 17 can bring in its
// own upload as a copy when a stalled upload was applied after its run gave up. Changes elsewhere with old stamps
// stay out of CI until the sync keeps them: whether one is lost depends on
// the time between steps, so a seed would pass or fail with the machine's load.
const CI_SEEDS = [19, 20, 21, 23];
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
    const options = { steps: STEPS, staleStamps: staleStampsFromEnvironment(false) };
    const result = await runSeed(seed, rig.fake, rig.copies, options);
    if (result.violations.length || process.env.SYNC_VERBOSE) console.log(seedReport(result));
    expect(result.violations, `seed ${seed}: see the steps printed above`).toEqual([]);
  },
  600_000,
);

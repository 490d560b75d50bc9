import { afterAll, beforeAll, it } from 'vitest';
import { startSyncRig, type SyncRig } from '../support/syncModel/rig';
import {
  runSeed,
  seedReport,
  staleStampsFromEnvironment,
  violationKind,
  type SeedResult,
} from '../support/syncModel/scenario';

// The randomized sync suite over many more seeds than CI runs: figures of
// what was dealt and what went wrong. SYNC_BENCH_SEEDS sets how many, and
// SYNC_STALE=0 leaves out changes elsewhere with old stamps.

const FIRST_SEED = 1000;
const SEEDS = Number(process.env.SYNC_BENCH_SEEDS ?? 30);
const STEPS = 30;

let rig: SyncRig;
beforeAll(async () => {
  rig = await startSyncRig();
}, 240_000);
afterAll(async () => {
  await rig?.stop();
});

it(`the sync suite over ${SEEDS} seeds`, async () => {
  const results: SeedResult[] = [];
  const options = { steps: STEPS, staleStamps: staleStampsFromEnvironment(true) };
  for (let seed = FIRST_SEED; seed < FIRST_SEED + SEEDS; seed++) {
    try {
      results.push(await runSeed(seed, rig.fake, rig.copies, options));
    } catch (error) {
      console.log(`drive: sync suite: seed ${seed} could not run: ${(error as Error).message}`);
    }
  }
  const sum = (pick: (result: SeedResult) => number) => results.reduce((total, result) => total + pick(result), 0);
  const faults: Record<string, number> = {};
  for (const result of results) {
    for (const [kind, count] of Object.entries(result.faults)) faults[kind] = (faults[kind] ?? 0) + count;
  }
  const times = results.flatMap((result) => result.runTimes).sort((a, b) => a - b);
  const failing = results.filter((result) => result.violations.length);
  console.log(
    `drive: sync suite: ${results.length} seeds (${FIRST_SEED}–${FIRST_SEED + SEEDS - 1}), ` +
      `${sum((r) => r.steps)} steps, ` +
      `${sum((r) => r.runs)} runs of which ${sum((r) => r.failedRuns)} failed, ` +
      `${sum((r) => r.arrivals)} notebooks added of which ${sum((r) => r.copies)} copies, ` +
      `${sum((r) => r.violations.length)} violations (must be 0), ` +
      `median run ${times.length ? times[Math.floor(times.length / 2)].toFixed(0) : '–'} ms`,
  );
  console.log(
    `drive: sync suite faults: ${Object.entries(faults)
      .sort(([a], [b]) => a.localeCompare(b))
      .map(([kind, count]) => `${kind} ${count}`)
      .join(', ')}`,
  );
  const kinds: Record<string, number> = {};
  for (const text of results.flatMap((result) => result.violations)) {
    kinds[violationKind(text)] = (kinds[violationKind(text)] ?? 0) + 1;
  }
  if (failing.length) {
    console.log(
      `drive: sync suite violations by kind: ${Object.entries(kinds)
        .map(([kind, count]) => `${kind} ${count}`)
        .join(', ')}; failing seeds ${failing.map((result) => result.seed).join(', ')}`,
    );
  }
  for (const result of failing) {
    console.log(`drive: sync suite: seed ${result.seed} failed: ${result.violations[0]}`);
    // The whole report goes to the log without the marker, for replaying.
    console.error(seedReport(result));
  }
}, 3_600_000);

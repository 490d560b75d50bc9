// The randomized undo and redo run in bursts on the notebook view, over many
// more seeds and longer runs than CI takes: how many seeds gave back every
// word, and which did not (each replays with FLOW_BURST_SEEDS). UNDO_BENCH_SEEDS
// sets how many seeds, UNDO_BENCH_ACTIONS how long each run is.
import { spawnSync } from 'node:child_process';

const FIRST_SEED = 1000;

export default async function run() {
  const seeds = Number(process.env.UNDO_BENCH_SEEDS ?? 24);
  const actions = Number(process.env.UNDO_BENCH_ACTIONS ?? 100);
  const list = Array.from({ length: seeds }, (_, i) => FIRST_SEED + i);
  const started = Date.now();
  const result = spawnSync(
    'npx',
    ['vitest', 'run', '--config', 'e2e/vitest.browser.config.ts', 'e2e/browser/notebookUndoRandom.test.ts', '-t', 'bursts'],
    {
      encoding: 'utf8',
      env: { ...process.env, FLOW_BURST_SEEDS: list.join(' '), FLOW_BURST_ACTIONS: String(actions) },
    },
  );
  const output = `${result.stdout}\n${result.stderr}`;
  const outcome = (mark) =>
    [...output.matchAll(new RegExp(`${mark}\\S* gives back every word once and in place \\(burst seed (\\d+)\\)`, 'g'))].map((m) => m[1]);
  const passed = outcome('✓');
  const failed = outcome('×');
  const seconds = ((Date.now() - started) / 1000).toFixed(0);
  console.log(
    `undo: burst run: ${passed.length + failed.length} of ${seeds} seeds (${FIRST_SEED}–${FIRST_SEED + seeds - 1}) ran, ` +
      `${actions} actions each, in ${seconds} s; failed (must be none): ${failed.length ? failed.join(' ') : 'none'}`,
  );
}

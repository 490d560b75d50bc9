// Figures of the host bridge, the Drive transfers and the Drive sync (its
// randomized suite over many seeds, and a run with nothing to change),
// measured in the real host by the figure files e2e/bench/*.figure.ts (they
// reuse the host end-to-end helpers).
import { spawnSync } from 'node:child_process';

// Vitest's colours.
const ANSI = /\u001b\[[0-9;]*m/g;

export default async function run() {
  const result = spawnSync('npx', ['vitest', 'run', '--config', 'e2e/bench/vitest.bench.config.ts'], {
    encoding: 'utf8',
    env: process.env,
  });
  // Vitest colours its output: take each figure from its marker on.
  const figures = `${result.stdout}\n${result.stderr}`
    .split('\n')
    .map((line) => /(?:bridge|drive): /.exec(line))
    .filter((found) => found !== null)
    .map((found) => found.input.slice(found.index));
  for (const line of figures) console.log(line);
  if (result.status === 0) return;
  // A figure file that failed is named with its error; the figures the
  // others printed stand. (The sync suite's fails when it finds a violation,
  // which its own figures above report.)
  const failed = [...new Set(`${result.stdout}\n${result.stderr}`.replace(ANSI, '').match(/FAIL\s+e2e\/bench\/\S+\.figure\.ts[^\n]*/g) ?? [])];
  const errors = `${result.stdout}\n${result.stderr}`.replace(ANSI, '').match(/^\S*Error: .*$/gm) ?? [];
  console.log(`bridge: figure files failed (exit ${result.status}): ${failed.join('; ') || 'none named'}${errors.length ? `\n  ${errors.join('\n  ')}` : ''}`);
}

#!/usr/bin/env node
// `make bench`: runs every e2e/bench/*.figure.ts against the test build and
// prints the figures they log. Figures only: nothing here passes or fails on
// a number. Add a figure by adding a file.
import { spawnSync } from 'node:child_process';

const result = spawnSync(
  'npx',
  ['vitest', 'run', '--config', 'e2e/bench/vitest.bench.config.ts', '--reporter', 'dot', '--silent', 'false'],
  { stdio: 'inherit', env: process.env },
);
process.exit(result.status ?? 1);

import { chmodSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export interface StandInBrowser {
  /** PATH for the host, with the stand-in `xdg-open` first. */
  path: string;
  env: Record<string, string>;
  /** The steps the stand-in logged, in order. */
  steps(): Record<string, unknown>[];
  /** How the next sign-ins behave: the request line in two packets or one. */
  control(options: { split?: boolean }): void;
}

/**
 * A stand-in `xdg-open` that plays the browser (standInBrowser/browser.mjs).
 * The host must not have FOLIO_TEST_OPENER_LOG set, which replaces the launch.
 */
export function makeStandInBrowser(): StandInBrowser {
  const bin = mkdtempSync(join(tmpdir(), 'folio-browser-'));
  const script = resolve('e2e/support/standInBrowser/browser.mjs');
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nexec "${process.execPath}" "${script}" "$@"\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const logFile = join(bin, 'steps.jsonl');
  const controlFile = join(bin, 'control.json');
  return {
    path: `${bin}:${process.env.PATH ?? '/usr/bin:/bin'}`,
    env: { FOLIO_TEST_BROWSER_LOG: logFile, FOLIO_TEST_BROWSER_CONTROL: controlFile },
    control: (options) => writeFileSync(controlFile, JSON.stringify(options)),
    steps: () =>
      existsSync(logFile)
        ? readFileSync(logFile, 'utf8')
            .split('\n')
            .filter(Boolean)
            .map((line) => JSON.parse(line))
        : [],
  };
}

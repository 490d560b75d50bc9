import { afterAll, beforeAll, it } from 'vitest';
import type { TestHooks } from '../../web/app/testHooks';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';

const MIB = 1024 * 1024;
const SIZE_MIB = 50;

let display: Display;
let home: string;
let host: HostSession;
beforeAll(async () => {
  display = await startDisplay();
  home = makeHome();
  host = await launchHost({ home, display });
  await waitFor(() => host.page!.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
});
afterAll(async () => {
  await host?.close();
  removeHome(home);
  display?.stop();
});

it(`raw body of ${SIZE_MIB} MiB through invoke`, async () => {
  const figures = await host.page!.evaluate(
    async (size: number) => {
      const bytes = new Uint8Array(size);
      for (let i = 0; i < size; i += 4096) bytes[i] = i & 0xff;
      const { host } = (globalThis as typeof globalThis & { __folioTest: TestHooks }).__folioTest;
      const runs: number[] = [];
      for (let run = 0; run < 3; run++) {
        const start = performance.now();
        const echo = await host.invoke('test_raw_body', bytes, { headers: { 'x-path': 'b.diary' } });
        if (echo.size !== size) throw new Error(`the host got ${echo.size} bytes`);
        runs.push(performance.now() - start);
      }
      return runs;
    },
    SIZE_MIB * MIB,
  );
  const best = Math.min(...figures);
  console.log(
    `bridge: raw body ${SIZE_MIB} MiB: best ${best.toFixed(0)} ms (${(best / SIZE_MIB).toFixed(1)} ms per MiB); ` +
      `runs ${figures.map((f) => f.toFixed(0)).join(', ')} ms`,
  );
});

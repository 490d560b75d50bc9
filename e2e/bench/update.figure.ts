// The update's download, check and install against Node fetching the same
// bytes to a file, and the page's longest frame gap meanwhile.
import { randomBytes } from 'node:crypto';
import { chmodSync, copyFileSync, createWriteStream, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Readable } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import type { ReadableStream as WebReadableStream } from 'node:stream/web';
import { afterAll, beforeAll, it } from 'vitest';
import type { TestHooks } from '../../web/app/testHooks';
import { startFakeServer, type FakeServer } from '../support/fakeServer/server';
import { MANIFEST_PATH, PAYLOAD_PATH, makeKeyPair, signPayload, updateRoutes, type UpdateServerState } from '../support/fakeServer/updateRoutes';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';

const MIB = 1024 * 1024;
const SIZE_MIB = 100;
const APP = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');

let display: Display;
let home: string;
let folder: string;
let server: FakeServer;
let host: HostSession;
const state: UpdateServerState = { offer: null, origin: '' };

beforeAll(async () => {
  display = await startDisplay();
  home = makeHome();
  folder = mkdtempSync(join(tmpdir(), 'folio-bench-update-'));
  const program = join(folder, 'quillhaven-folioverse');
  copyFileSync(APP, program);
  chmodSync(program, 0o755);
  // A key pair of its own: the program measured may be a copy away from its
  // build folder's pair.
  const secretKey = makeKeyPair(folder, 'bench');
  const publicKey = readFileSync(join(folder, 'bench.pub')).toString('base64');
  const payload = randomBytes(SIZE_MIB * MIB);
  state.offer = { version: '1.0.10', payload, minisig: signPayload(payload, secretKey, folder) };
  server = await startFakeServer(updateRoutes(state));
  state.origin = server.origin;
  host = await launchHost({
    home,
    display,
    executable: program,
    env: { FOLIO_TEST_UPDATE_ENDPOINT: server.origin + MANIFEST_PATH, FOLIO_TEST_UPDATE_PUBKEY: publicKey },
  });
  await waitFor(() => host.page!.evaluate(() => '__folioTest' in globalThis), 'the test hooks');
});
afterAll(async () => {
  await host?.close();
  await server?.close();
  removeHome(home);
  rmSync(folder, { recursive: true, force: true });
  display?.stop();
});

/** The longest gap between frames while `work` runs in the page (ms). */
function pageRun(work: 'idle' | 'update') {
  return host.page!.evaluate(async (what: string) => {
    let last = performance.now();
    let longest = 0;
    let running = true;
    const frame = (now: number) => {
      longest = Math.max(longest, now - last);
      last = now;
      if (running) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    const start = performance.now();
    if (what === 'idle') {
      await new Promise((r) => setTimeout(r, 2000));
    } else {
      const { shell } = (globalThis as typeof globalThis & { __folioTest: TestHooks }).__folioTest;
      const info = await shell.checkUpdate();
      if (!info) throw new Error('no update offered');
      await shell.downloadAndInstallUpdate(info.handle, () => undefined);
    }
    const elapsed = performance.now() - start;
    running = false;
    return { elapsed, longest };
  }, work);
}

it(`update of ${SIZE_MIB} MiB: check, download, verify, install`, async () => {
  const start = performance.now();
  const response = await fetch(server.origin + PAYLOAD_PATH);
  await pipeline(Readable.fromWeb(response.body as WebReadableStream), createWriteStream(join(folder, 'node-copy')));
  const node = performance.now() - start;
  const idle = await pageRun('idle');
  const update = await pageRun('update');
  console.log(
    `bridge: update ${SIZE_MIB} MiB: ${update.elapsed.toFixed(0)} ms against Node's fetch to a file ${node.toFixed(0)} ms ` +
      `(${(update.elapsed / node).toFixed(2)}×, target 1.5× or less); longest frame gap ${update.longest.toFixed(0)} ms ` +
      `(idle ${idle.longest.toFixed(0)} ms)`,
  );
});

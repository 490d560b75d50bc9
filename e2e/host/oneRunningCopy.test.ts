import { spawn } from 'node:child_process';
import { chownSync, existsSync, mkdirSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { userInfo } from 'node:os';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  appWindowCount,
  copiesWithHome,
  hostEnvironment,
  launchHost,
  makeHome,
  removeHome,
  runCopy,
  waitFor,
  withHost,
  type Display,
} from '../support/host';
import { useDisplayWithWindowManager } from '../support/hostDisplay';

const TITLE = 'Quillhaven: Folioverse';
const APP_ID = 'com.quillhaven.folioverse';

const dataFolder = (home: string) => join(home, '.local/share', APP_ID);
const lockPath = (home: string) => join(dataFolder(home), 'instance.lock');
const socketPath = (home: string) => join(home, 'runtime', `${APP_ID}.instance`);
const appWindows = (display: Display) => appWindowCount(display, TITLE);

const appPath = () => resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');

/** Holds the profile's lock as a running copy would, until killed. */
function holdLock(home: string) {
  mkdirSync(dataFolder(home), { recursive: true });
  return spawn('flock', ['--exclusive', lockPath(home), 'sleep', '120'], { stdio: 'ignore' });
}

let display: Display;
useDisplayWithWindowManager((started) => (display = started));

describe('one running copy per profile', () => {
  /** Starts copies that wait at a gate, then opens it for all of them at once. */
  async function launchTogether(home: string, args: string[][]) {
    const env = hostEnvironment(home, display);
    const copies = args.map((copyArgs) =>
      spawn('sh', ['-c', 'read gate; exec "$0" "$@"', appPath(), ...copyArgs], {
        env,
        stdio: ['pipe', 'ignore', 'ignore'],
      }),
    );
    await Promise.all(copies.map((copy) => new Promise((resolve) => copy.once('spawn', resolve))));
    for (const copy of copies) copy.stdin!.write('\n');
    return copies.map((copy) => ({
      process: copy,
      exited: new Promise<number | null>((resolve) => copy.once('exit', (code) => resolve(code))),
    }));
  }

  it('launches started together leave one window and one copy, and every launch reaches it', async () => {
    const home = makeHome();
    try {
      for (let round = 0; round < 3; round++) {
        const launches = await launchTogether(
          home,
          Array.from({ length: 4 }, (_, i) => [`folioverse://open/r${round}-${i}`]),
        );
        const codes: (number | null)[] = [];
        for (const launch of launches) void launch.exited.then((code) => codes.push(code));
        try {
          // Every copy but one hands over, which the running copy acknowledges
          // only once it has the whole message.
          await waitFor(() => Promise.resolve(codes.length >= launches.length - 1), 'all copies but one to end', 20_000);
          expect(codes).toEqual(Array(launches.length - 1).fill(0));
          const running = launches.filter((launch) => launch.process.exitCode === null);
          expect(running).toHaveLength(1);
          await waitFor(() => Promise.resolve(appWindows(display) > 0), 'the window');
          expect(appWindows(display)).toBe(1);
          expect(copiesWithHome(home)).toEqual([running[0].process.pid]);

          // None of the copies that ended took the running copy's socket along.
          expect((await runCopy({ home, display })).code).toBe(0);
          expect(copiesWithHome(home)).toEqual([running[0].process.pid]);
          running[0].process.kill('SIGTERM');
          expect(await running[0].exited).toBe(0);
        } finally {
          for (const launch of launches) if (launch.process.exitCode === null) launch.process.kill('SIGKILL');
          await Promise.all(launches.map((launch) => launch.exited));
        }
        await waitFor(() => Promise.resolve(appWindows(display) === 0), 'the window to close');
      }
    } finally {
      removeHome(home);
    }
  });

  it('a launch that finds the profile taken waits for its copy to answer and hands over, never running beside it', async () => {
    const home = makeHome();
    // A copy that has just taken the profile and does not listen yet.
    const holder = holdLock(home);
    const received: Buffer[] = [];
    const server = createServer((connection) => {
      connection.on('data', (chunk) => {
        received.push(chunk);
        const bytes = Buffer.concat(received);
        if (bytes.length >= 4 && bytes.length === 4 + bytes.readUInt32BE(0)) connection.end(Buffer.from([1]));
      });
    });
    try {
      await waitFor(() => Promise.resolve(existsSync(lockPath(home))), 'the lock holder');
      const launch = await launchHost({ home, display, connect: false, args: ['folioverse://open/late'] });
      await new Promise((r) => setTimeout(r, 1500));
      expect(launch.process.exitCode).toBeNull();
      expect(existsSync(socketPath(home))).toBe(false);
      await new Promise<void>((resolve) => server.listen(socketPath(home), resolve));

      expect(await launch.exited).toBe(0);
      const message = JSON.parse(Buffer.concat(received).subarray(4).toString('utf8'));
      expect(message.args.slice(1)).toEqual(['folioverse://open/late']);
      expect(existsSync(join(dataFolder(home), 'web-profile'))).toBe(false);
      expect(appWindows(display)).toBe(0);
    } finally {
      server.close();
      holder.kill('SIGTERM');
      removeHome(home);
    }
  });

  it('a restarted copy answers launches while it waits for the copy before it, and gives up without the profile', async () => {
    const home = makeHome();
    // The copy before it, as far as the lock can tell: it never lets go.
    const holder = holdLock(home);
    try {
      await waitFor(() => Promise.resolve(existsSync(lockPath(home))), 'the lock holder');
      const restarted = await launchHost({
        home,
        display,
        connect: false,
        env: { FOLIO_RESTART_SOCKET: '-1' },
      });
      await waitFor(() => Promise.resolve(existsSync(socketPath(home))), 'the restarted copy to listen');
      const launch = await runCopy({ home, display, args: ['folioverse://open/meanwhile'] });
      expect(launch.code).toBe(0);

      const code = await restarted.exited;
      expect(code).toBe(1);
      expect(restarted.output()).toContain(`${TITLE} could not restart: the copy before it is still running.`);
      expect(existsSync(join(dataFolder(home), 'web-profile'))).toBe(false);
      expect(appWindows(display)).toBe(0);
    } finally {
      holder.kill('SIGTERM');
      removeHome(home);
    }
  });

  it('starts without a runtime folder, when the shared fallback belongs to another account', async () => {
    const home = makeHome();
    const temp = join(home, 'tmp');
    const fallback = join(temp, `runtime-${userInfo().username}`);
    // Another account made the shared fallback folder first; without root,
    // a fallback folder that cannot be made does the same.
    if (process.getuid?.() === 0) {
      mkdirSync(fallback, { recursive: true, mode: 0o700 });
      chownSync(fallback, 65534, 65534);
    } else {
      mkdirSync(temp, { mode: 0o555 });
    }
    const env = { XDG_RUNTIME_DIR: '', TMPDIR: temp };
    await withHost({ home, display, env, exitCode: 0 }, async (host) => {
      const privateSocket = join(dataFolder(home), 'runtime', 'instance');
      await waitFor(() => Promise.resolve(existsSync(privateSocket)), 'the socket in the private folder');
      expect((await runCopy({ home, display, env })).code).toBe(0);
      expect(host.process.exitCode).toBeNull();
      expect(appWindows(display)).toBe(1);
    });
  });

  it('drops a hand-over connection that stays silent, and answers the next launch', async () => {
    await withHost({ display, exitCode: 0 }, async (host, home) => {
      const dropped = await new Promise<boolean>((resolve) => {
        const client = createConnection(socketPath(home));
        const timer = setTimeout(() => resolve(false), 20_000);
        // Half of a length prefix, then nothing.
        client.on('connect', () => client.write(Buffer.from([0, 0])));
        client.on('error', () => undefined);
        client.on('close', () => {
          clearTimeout(timer);
          resolve(true);
        });
      });
      expect(dropped).toBe(true);
      expect((await runCopy({ home, display })).code).toBe(0);
      expect(host.process.exitCode).toBeNull();
    });
  });
});

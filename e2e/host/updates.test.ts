import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeServer, type FakeServer } from '../support/fakeServer/server';
import {
  MANIFEST_PATH,
  PAYLOAD_PATH,
  buildSecretKey,
  makeKeyPair,
  signPayload,
  updateRoutes,
  type UpdateServerState,
} from '../support/fakeServer/updateRoutes';
import { copiesWithHome, launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';

const APP = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
const SECRET_KEY = buildSecretKey(APP);
const PROGRAM_NAME = 'quillhaven-folioverse';

interface StoreHook {
  createNotebook(title: string, owner: string, startDate: string, theme: string): Promise<{ id: string }>;
  trashNotebook(id: string): Promise<void>;
}
type StoreWindow = typeof globalThis & { __folioStore: StoreHook };

let display: Display;
let server: FakeServer;
const state: UpdateServerState = { offer: null, origin: '' };
let scratch: string;

beforeAll(async () => {
  display = await startDisplay();
  server = await startFakeServer(updateRoutes(state));
  state.origin = server.origin;
  scratch = mkdtempSync(join(tmpdir(), 'folio-updates-'));
});
afterAll(async () => {
  display?.stop();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

/** The test program copied into a folder of its own, as `make install` puts it. */
function installCopy(): { folder: string; program: string } {
  const folder = mkdtempSync(join(tmpdir(), 'folio-install-'));
  const program = join(folder, PROGRAM_NAME);
  copyFileSync(APP, program);
  chmodSync(program, 0o755);
  return { folder, program };
}

/** A payload that runs: the test program with bytes appended. */
function runnablePayload(): Buffer {
  return Buffer.concat([readFileSync(APP), Buffer.from('\n-- quillhaven 1.0.10 --\n')]);
}

function offer(payload: Buffer, minisig: string, version = '1.0.10') {
  state.offer = { version, notes: 'Pages turn faster.', payload, minisig };
}

async function launch(home: string, program: string, env: Record<string, string> = {}): Promise<HostSession> {
  return launchHost({
    home,
    display,
    executable: program,
    env: { FOLIO_TEST_UPDATE_ENDPOINT: server.origin + MANIFEST_PATH, ...env },
  });
}

const dialogText = (page: Page) =>
  page.evaluate(() => document.querySelector('[role="dialog"][aria-label="Update"]')?.textContent ?? null);

async function clickButton(page: Page, text: string) {
  await waitFor(
    () =>
      page.evaluate(
        (t) => [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].some((b) => b.textContent === t && !b.disabled),
        text,
      ),
    `the button "${text}"`,
    60_000,
  );
  await page.evaluate(
    (t) => [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find((b) => b.textContent === t)!.click(),
    text,
  );
}

function backupRuns(home: string): Map<string, string[]> {
  const root = join(home, '.local/share/com.quillhaven.folioverse/update-backups');
  const runs = new Map<string, string[]>();
  try {
    for (const run of readdirSync(root)) runs.set(run, readdirSync(join(root, run)).sort());
  } catch {
    // no run yet
  }
  return runs;
}

/** The running copy of this home that is not `except`, once there is one. */
async function runningCopy(home: string, except?: number): Promise<number> {
  return waitFor(async () => copiesWithHome(home).find((pid) => pid !== except), 'the restarted copy', 60_000);
}

async function endCopy(pid: number) {
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  await waitFor(async () => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, 'the copy to end', 30_000).catch(() => process.kill(pid, 'SIGKILL'));
}

/**
 * Ends what a test started (the copy it launched, a restarted one) and
 * removes its home and install folder.
 */
async function tidyUp(home: string, folder: string, host?: HostSession, restarted?: number) {
  await host?.close();
  if (restarted) await endCopy(restarted);
  state.offer = null;
  removeHome(home);
  rmSync(folder, { recursive: true, force: true });
}

describe('updates in the host', () => {
  it('offers 1.0.10, copies every notebook first, replaces the program and restarts into it', { timeout: 240_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const payload = runnablePayload();
    offer(payload, signPayload(payload, SECRET_KEY, scratch));
    let restarted: number | undefined;
    const host = await launch(home, program);
    try {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => '__folioStore' in globalThis), 'the store hook');
      await page.evaluate(async () => {
        const store = (globalThis as StoreWindow).__folioStore;
        await store.createNotebook('Trip', '', '', 'classic');
        await store.createNotebook('Путь', '', '', 'classic');
        const old = await store.createNotebook('Old', '', '', 'classic');
        await store.trashNotebook(old.id);
      });

      // The automatic check, 5 s after start.
      await waitFor(async () => (await dialogText(page))?.includes('Quillhaven 1.0.10 is ready. You have 1.0.9.'), 'the offer');
      const before = statSync(program);
      await clickButton(page, 'Update now');
      const firstCode = await Promise.race([host.exited, new Promise((r) => setTimeout(() => r('still running'), 90_000))]);
      expect(firstCode, host.output()).toBe(0);

      // Three safety copies in one run folder, all written before the payload was asked for.
      const runs = backupRuns(home);
      expect(runs.size).toBe(1);
      const [[run, files]] = [...runs];
      expect(run).toMatch(/^\d{8}T\d{6}-from-1\.0\.9$/);
      expect(files).toHaveLength(3);
      const payloadAsked = server.log.find((entry) => entry.path === PAYLOAD_PATH)!.at;
      const runFolder = join(home, '.local/share/com.quillhaven.folioverse/update-backups', run);
      for (const file of files) expect(statSync(join(runFolder, file)).mtimeMs).toBeLessThanOrEqual(payloadAsked);

      // The new program is in place with the old one's mode, nothing left over.
      expect(readFileSync(program).equals(payload)).toBe(true);
      expect(statSync(program).mode & 0o7777).toBe(before.mode & 0o7777);
      restarted = await runningCopy(home);
      expect(readlinkSync(`/proc/${restarted}/exe`)).toBe(program);
      expect(statSync(`/proc/${restarted}/exe`).ino).toBe(statSync(program).ino);
      await waitFor(async () => readdirSync(folder).length === 1, 'the kept program to go', 30_000);
      expect(readdirSync(folder)).toEqual([PROGRAM_NAME]);
    } finally {
      await tidyUp(home, folder, host, restarted);
    }
  });

  // Signed programs that never load a page: each takes the profile's lock
  // the way a real start does, or not at all.
  const takeLock = 'exec 9>>"$XDG_DATA_HOME/com.quillhaven.folioverse/instance.lock"; flock 9';
  const failingStarts: [string, string, Record<string, string>][] = [
    ['exits at once', 'exit 3', {}],
    ['takes the lock, then exits', `${takeLock}; sleep 2; exit 1`, {}],
    ['takes the lock and hangs', `${takeLock}; exec sleep 600`, { FOLIO_TEST_UPDATE_START_WAIT_MS: '3000' }],
  ];
  it.each(failingStarts)('puts the program back when a signed update %s', { timeout: 240_000 }, async (_label, body, env) => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const original = readFileSync(program);
    const broken = Buffer.from(`#!/bin/sh\n${body}\n`);
    offer(broken, signPayload(broken, SECRET_KEY, scratch, { legacy: true }));
    let restarted: number | undefined;
    const host = await launch(home, program, env);
    try {
      const page = host.page!;
      await waitFor(async () => (await dialogText(page))?.includes('1.0.10'), 'the offer');
      await clickButton(page, 'Update now');
      await host.exited;
      restarted = await runningCopy(home);
      expect(readFileSync(program).equals(original)).toBe(true);
      expect(readlinkSync(`/proc/${restarted}/exe`)).toBe(program);
      expect(readdirSync(folder)).toEqual([PROGRAM_NAME]);
      expect(host.output()).toContain('The updated program did not start; the previous one is put back.');
    } finally {
      await tidyUp(home, folder, host, restarted);
    }
  });

  it('puts back the kept program at the next start when the update never confirmed', { timeout: 120_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    // What an update run that ended before the new program loaded its page
    // leaves: the new program in place, the old one kept beside it.
    const marker = join(home, 'previous-ran');
    const previous = Buffer.from(`#!/bin/sh\necho "$@" > '${marker}'\n`);
    writeFileSync(`${program}.previous`, previous, { mode: 0o755 });
    const host = await launchHost({ home, display, executable: program, args: ['--from-test'], connect: false });
    try {
      await waitFor(async () => existsSync(marker), 'the previous program to run', 60_000);
      expect(readFileSync(marker, 'utf8')).toBe('--from-test\n');
      expect(readFileSync(program).equals(previous)).toBe(true);
      expect(readdirSync(folder)).toEqual([PROGRAM_NAME]);
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  it('refuses every tampered update and leaves the program as it was', { timeout: 300_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const original = readFileSync(program);
    const payload = Buffer.from('#!/bin/sh\necho never run\n'.padEnd(4096, '#'));
    const good = signPayload(payload, SECRET_KEY, scratch);
    const otherKey = makeKeyPair(scratch, 'other');
    const withSignatureLine = (minisig: string, change: (bytes: Buffer) => void) => {
      const lines = minisig.split('\n');
      const bytes = Buffer.from(lines[1], 'base64');
      change(bytes);
      lines[1] = bytes.toString('base64');
      return lines.join('\n');
    };
    const flipped = Buffer.from(payload);
    flipped[100] ^= 1;
    const mismatch = "The update's signature does not match the file.";
    const oldBuild = signPayload(payload, SECRET_KEY, scratch, { comment: 'quillhaven 1.0.5 (2025-01-01)' });
    const cases: [string, Buffer, string, string, string?][] = [
      ['a flipped byte', flipped, good, mismatch],
      ['a truncated file', payload.subarray(0, payload.length - 1), good, mismatch],
      ['another key', payload, signPayload(payload, otherKey, scratch), 'The update is signed with another key.'],
      ['an altered key id', payload, withSignatureLine(good, (b) => (b[4] ^= 1)), 'The update is signed with another key.'],
      [
        'an edited trusted comment',
        payload,
        good.replace('trusted comment: quillhaven 1.0.10', 'trusted comment: quillhaven 1.0.11'),
        "The update's trusted comment does not match its signature.",
      ],
      ['an unknown algorithm', payload, withSignatureLine(good, (b) => (b[1] = 0x58)), 'The update is signed with an unknown algorithm.'],
      ['an old signed build offered as newer', payload, oldBuild, "The update's signature does not name a Quillhaven version for this computer.", '9.9.9'],
      ['a 1.0.10 signature offered as 1.0.11', payload, good, "The update's signature is for version 1.0.10, not for the offered 1.0.11.", '1.0.11'],
    ];
    state.offer = null;
    const host = await launch(home, program);
    try {
      const page = host.page!;
      for (const [label, served, minisig, detail, version = '1.0.10'] of cases) {
        offer(served, minisig, version);
        await page.evaluate(() => window.dispatchEvent(new Event('fv:check-updates')));
        await waitFor(async () => (await dialogText(page))?.includes(`${version} is ready`), `the offer (${label})`);
        await clickButton(page, 'Update now');
        const error = await waitFor(
          () => page.evaluate(() => document.querySelector('[role="dialog"] .error-text')?.textContent),
          `the refusal (${label})`,
          60_000,
        );
        expect(error, label).toBe(`The update was not installed. Your notebooks were not changed. Please try again. Details: ${detail}`);
        expect(readFileSync(program).equals(original), label).toBe(true);
        expect(readdirSync(folder), label).toEqual([PROGRAM_NAME]);
      }
      expect(host.process.exitCode).toBeNull();
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  // A server that sends a byte now and then: the pace rule ends it, or the
  // user does with Cancel; either way nothing of it stays and the app goes on.
  const trickles: [string, Record<string, string>, string | null][] = [
    [
      'the pace rule',
      { FOLIO_TEST_UPDATE_GRACE_MS: '2000', FOLIO_TEST_UPDATE_MIN_RATE: '1000' },
      'The update was not installed. Your notebooks were not changed. Please try again. Details: The update server sent too little for too long, so the download was stopped.',
    ],
    ['Cancel', {}, null],
  ];
  it.each(trickles)('a trickling download is ended by %s, leaving no partial file', { timeout: 240_000 }, async (_label, env, refusal) => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const original = readFileSync(program);
    const payload = runnablePayload();
    state.offer = { version: '1.0.10', payload, minisig: signPayload(payload, SECRET_KEY, scratch), trickleMs: 200 };
    const host = await launch(home, program, env);
    try {
      const page = host.page!;
      await waitFor(async () => (await dialogText(page))?.includes('1.0.10'), 'the offer');
      await clickButton(page, 'Update now');
      await waitFor(async () => server.log.some((entry) => entry.path === PAYLOAD_PATH), 'the download to start', 60_000);
      await waitFor(async () => readdirSync(folder).length > 1, 'the partial file');
      if (refusal === null) await clickButton(page, 'Cancel');
      const buttons = () =>
        page.evaluate(() => [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].map((b) => `${b.textContent}${b.disabled ? ' (off)' : ''}`));
      await waitFor(async () => (await buttons()).includes(refusal === null ? 'Update now' : 'Try again'), 'the dialog to be free again', 60_000);
      expect(await buttons()).toEqual(['Later', refusal === null ? 'Update now' : 'Try again']);
      expect(await page.evaluate(() => document.querySelector('[role="dialog"] .error-text')?.textContent ?? null)).toBe(refusal);
      expect(readdirSync(folder)).toEqual([PROGRAM_NAME]);
      expect(readFileSync(program).equals(original)).toBe(true);
      expect(host.process.exitCode).toBeNull();
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  it('shows a required update as required once its signed payload is downloaded, without installing it', { timeout: 240_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const original = readFileSync(program);
    const payload = runnablePayload();
    state.offer = { version: '1.0.10', payload, minisig: signPayload(payload, SECRET_KEY, scratch), extra: { required: true } };
    const asked = server.log.filter((entry) => entry.path === PAYLOAD_PATH).length;
    const host = await launch(home, program);
    try {
      const page = host.page!;
      await waitFor(async () => (await dialogText(page))?.includes('1.0.10 is ready'), 'the offer');
      expect(server.log.filter((entry) => entry.path === PAYLOAD_PATH).length).toBe(asked + 1);
      expect(await page.evaluate(() => document.querySelector('[role="dialog"] h2')?.textContent)).toBe('Update required');
      expect(
        await page.evaluate(() => [...document.querySelectorAll('[role="dialog"] button')].map((b) => b.textContent)),
      ).toEqual(['Update now']);
      expect(readFileSync(program).equals(original)).toBe(true);
      expect(backupRuns(home).size).toBe(0);
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  it('offers a "required" update whose payload is not the signed one as an ordinary one, and retries into one run folder', { timeout: 240_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const payload = Buffer.from('#!/bin/sh\necho never run\n');
    const flipped = Buffer.from(payload);
    flipped[3] ^= 1;
    state.offer = {
      version: '1.0.10',
      payload: flipped,
      minisig: signPayload(payload, SECRET_KEY, scratch),
      extra: { required: true, minimumVersion: '9.0.0' },
    };
    const host = await launch(home, program);
    try {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => '__folioStore' in globalThis), 'the store hook');
      await page.evaluate(() => (globalThis as StoreWindow).__folioStore.createNotebook('Trip', '', '', 'classic'));
      await waitFor(async () => (await dialogText(page))?.includes('1.0.10 is ready'), 'the offer');
      expect(await page.evaluate(() => document.querySelector('[role="dialog"] h2')?.textContent)).toBe('Update available');
      const error = () => page.evaluate(() => document.querySelector('[role="dialog"] .error-text')?.textContent);
      await clickButton(page, 'Update now');
      await waitFor(error, 'the first refusal', 60_000);
      await clickButton(page, 'Try again');
      await waitFor(async () => !(await error()), 'the retry to start');
      await waitFor(error, 'the second refusal', 60_000);
      expect(backupRuns(home).size).toBe(1);
      await clickButton(page, 'Later');
      await waitFor(async () => (await dialogText(page)) === null, 'the dialog to go');
      expect(readdirSync(folder)).toEqual([PROGRAM_NAME]);
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  it('keeps the data folder and every safety copy private under umask 022', { timeout: 240_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    // What an older version left: a data folder and a run of copies open to every account.
    const data = join(home, '.local/share/com.quillhaven.folioverse');
    const oldRun = join(data, 'update-backups/20250101T000000-from-1.0.8');
    mkdirSync(oldRun, { recursive: true, mode: 0o755 });
    writeFileSync(join(oldRun, 'Secret diary.diary'), 'old copy', { mode: 0o644 });
    for (const path of [data, join(data, 'update-backups'), oldRun]) chmodSync(path, 0o755);
    const payload = Buffer.from('#!/bin/sh\necho never run\n');
    const flipped = Buffer.from(payload);
    flipped[3] ^= 1;
    state.offer = { version: '1.0.10', payload: flipped, minisig: signPayload(payload, SECRET_KEY, scratch) };
    const host = await launchHost({
      home,
      display,
      executable: '/bin/sh',
      args: ['-c', 'umask 022; exec "$0"', program],
      env: { FOLIO_TEST_UPDATE_ENDPOINT: server.origin + MANIFEST_PATH },
    });
    try {
      const page = host.page!;
      const mode = (path: string) => statSync(path).mode & 0o777;
      expect(mode(data)).toBe(0o700);
      expect(mode(join(data, 'update-backups'))).toBe(0o700);

      await waitFor(() => page.evaluate(() => '__folioStore' in globalThis), 'the store hook');
      await page.evaluate(() => (globalThis as StoreWindow).__folioStore.createNotebook('Secret diary', '', '', 'classic'));
      await waitFor(async () => (await dialogText(page))?.includes('1.0.10'), 'the offer');
      await clickButton(page, 'Update now');
      await waitFor(() => page.evaluate(() => document.querySelector('[role="dialog"] .error-text')?.textContent), 'the refusal', 60_000);
      const runs = [...backupRuns(home)].filter(([run]) => run !== '20250101T000000-from-1.0.8');
      expect(runs).toHaveLength(1);
      const [[run, files]] = runs;
      const runFolder = join(data, 'update-backups', run);
      expect(mode(runFolder)).toBe(0o700);
      expect(files).toHaveLength(1);
      expect(mode(join(runFolder, files[0]))).toBe(0o600);
    } finally {
      await tidyUp(home, folder, host);
    }
  });

  it('keeps the next start quiet after "Later", while a manual check still shows the update', { timeout: 240_000 }, async () => {
    const home = makeHome();
    const { folder, program } = installCopy();
    const payload = runnablePayload();
    offer(payload, signPayload(payload, SECRET_KEY, scratch));
    try {
      let host = await launch(home, program);
      await waitFor(async () => (await dialogText(host.page!))?.includes('1.0.10'), 'the offer');
      await clickButton(host.page!, 'Later');
      expect(await host.close()).toBe(0);

      const asked = server.log.filter((entry) => entry.path === MANIFEST_PATH).length;
      host = await launch(home, program);
      try {
        const page = host.page!;
        await waitFor(async () => server.log.filter((entry) => entry.path === MANIFEST_PATH).length > asked, 'the automatic check');
        await new Promise((r) => setTimeout(r, 1500));
        expect(await dialogText(page)).toBeNull();
        await page.evaluate(() => window.dispatchEvent(new Event('fv:check-updates')));
        await waitFor(async () => (await dialogText(page))?.includes('1.0.10'), 'the offer on a manual check');
      } finally {
        await host.close();
      }
    } finally {
      await tidyUp(home, folder);
    }
  });
});

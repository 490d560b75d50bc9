import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';
import { expect } from 'vitest';
import WebSocket from 'ws';

export const APP_ORIGIN = 'quillhaven://app';
/** How long a starting host may take to open its DevTools endpoint: on a
 *  loaded two-core machine the engine takes far longer than on an idle one. */
const HOST_START_MS = 90_000;

export interface Display {
  name: string;
  stop(): void;
}

/** Starts Xvfb on a free display number (the server picks it and tells us). */
export async function startDisplay(): Promise<Display> {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise<string>((resolvePromise, reject) => {
    let text = '';
    const pipe = xvfb.stdio[3] as NodeJS.ReadableStream;
    pipe.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolvePromise(text.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    setTimeout(() => reject(new Error('Xvfb did not start')), 15_000);
  });
  return { name: `:${number}`, stop: () => xvfb.kill('SIGTERM') };
}

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const address = server.address();
  await new Promise<void>((r) => server.close(() => r()));
  if (!address || typeof address === 'string') throw new Error('no free port');
  return address.port;
}

/** A temporary home with its own XDG folders, so no test touches a real profile. */
export function makeHome(): string {
  const home = mkdtempSync(join(tmpdir(), 'folio-home-'));
  for (const sub of ['.config', '.local/share', '.cache']) mkdirSync(join(home, sub), { recursive: true });
  // The runtime folder is the user's own, as on a real session.
  mkdirSync(join(home, 'runtime'), { mode: 0o700 });
  return home;
}

export interface LaunchOptions {
  home: string;
  display: Display;
  args?: string[];
  env?: Record<string, string>;
  executable?: string;
  /** Wait for the DevTools endpoint and connect (default true). */
  connect?: boolean;
}

export interface HostSession {
  process: ChildProcess;
  /** The DevTools port, when connected. */
  port?: number;
  browser: Browser | null;
  page: Page | null;
  output(): string;
  exited: Promise<number | null>;
  /**
   * Closes the window as a user would (SIGTERM is handled as a close) and
   * waits for the process to end; returns its exit code.
   */
  close(): Promise<number | null>;
}

export function hostEnvironment(home: string, display: Display, port?: number): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    DISPLAY: display.name,
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
  };
  delete env.WAYLAND_DISPLAY;
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  if (port) env.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${port}`;
  return env;
}

export async function waitFor<T>(probe: () => Promise<T | undefined | null | false>, what: string, ms = 30_000) {
  const deadline = Date.now() + ms;
  let lastError: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
}

export async function launchHost(options: LaunchOptions): Promise<HostSession> {
  const executable = resolve(options.executable ?? process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
  const port = options.connect === false ? undefined : await freePort();
  const child = spawn(executable, options.args ?? [], {
    env: { ...hostEnvironment(options.home, options.display, port), ...options.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout?.on('data', (d: Buffer) => (output += d.toString()));
  child.stderr?.on('data', (d: Buffer) => (output += d.toString()));
  const exited = new Promise<number | null>((r) => child.once('exit', (code) => r(code)));

  const session: HostSession = {
    process: child,
    port,
    browser: null,
    page: null,
    output: () => output,
    exited,
    async close() {
      await session.browser?.disconnect().catch(() => undefined);
      if (child.exitCode === null) child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 20_000);
      const code = await exited;
      clearTimeout(timer);
      return code;
    },
  };
  if (port === undefined) return session;

  let gone = false;
  void exited.then(() => (gone = true));
  try {
    await waitFor(
      async () => {
        if (gone) throw new Error(`the host exited early:\n${output}`);
        return (await fetch(`http://127.0.0.1:${port}/json/version`)).ok;
      },
      'the DevTools endpoint',
      HOST_START_MS,
    );
    session.browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    session.page = await waitFor(async () => {
      const pages = await session.browser!.pages();
      return pages.find((p) => p.url().startsWith(APP_ORIGIN));
    }, 'the app page');
    await waitFor(() => session.page!.evaluate(() => document.readyState === 'complete'), 'the page to load');
  } catch (error) {
    // A host that never came up is not left running behind the failed test.
    await session.close().catch(() => undefined);
    throw error;
  }
  return session;
}

export interface WithHostOptions extends Omit<LaunchOptions, 'home'> {
  /** A home prepared beforehand; by default a fresh one. */
  home?: string;
  /** The exit code the host must end with when it closes. */
  exitCode?: number;
}

/** Runs `test` against a host started on its own home, then closes the host
 * and removes the home, whether the test passed or not. A failed test keeps
 * its own error rather than the exit code's. */
export async function withHost<T>(
  options: WithHostOptions,
  test: (host: HostSession, home: string) => Promise<T>,
): Promise<T> {
  const { exitCode, ...launch } = options;
  const home = options.home ?? makeHome();
  let host: HostSession | undefined;
  let passed = false;
  try {
    host = await launchHost({ ...launch, home });
    const result = await test(host, home);
    passed = true;
    return result;
  } finally {
    const code = await host?.close();
    removeHome(home);
    if (passed && exitCode !== undefined) expect(code).toBe(exitCode);
  }
}

/**
 * Starts openbox on the display, for tests where focus and maximizing need a
 * window manager; waits until it has taken the screen.
 */
export async function startWindowManager(display: Display): Promise<{ stop(): void }> {
  const openbox = spawn('openbox', ['--sm-disable'], {
    env: { ...process.env, DISPLAY: display.name },
    stdio: 'ignore',
  });
  await waitFor(() => Promise.resolve(rootProperty(display, '_NET_SUPPORTING_WM_CHECK') !== null), 'openbox');
  return { stop: () => openbox.kill('SIGTERM') };
}

function rootProperty(display: Display, name: string): string | null {
  const text = execFileSync('xprop', ['-display', display.name, '-root', name], { encoding: 'utf8' });
  return /#\s*(0x[0-9a-f]+)/.exec(text)?.[1] ?? null;
}

/** The title of the window that has the focus, as the window manager says. */
export function activeWindowTitle(display: Display): string | null {
  const id = rootProperty(display, '_NET_ACTIVE_WINDOW');
  if (!id || id === '0x0') return null;
  const text = execFileSync('xprop', ['-display', display.name, '-id', id, '_NET_WM_NAME', 'WM_NAME'], {
    encoding: 'utf8',
  });
  return /= "(.*)"$/m.exec(text)?.[1] ?? null;
}

/** Size and place of the top-level window with this title. */
export function windowGeometry(display: Display, title: string) {
  const text = execFileSync('xwininfo', ['-display', display.name, '-name', title], { encoding: 'utf8' });
  const value = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)?.[1]);
  return {
    x: value('Absolute upper-left X'),
    y: value('Absolute upper-left Y'),
    width: value('Width'),
    height: value('Height'),
  };
}

/**
 * Runs a copy of the program to its end, without DevTools; gives its exit
 * code and what it wrote.
 */
export async function runCopy(options: Omit<LaunchOptions, 'connect'>): Promise<{ code: number | null; output: string }> {
  const copy = await launchHost({ ...options, connect: false });
  const code = await copy.exited;
  return { code, output: copy.output() };
}

/**
 * Evaluates an expression in the app page over a plain DevTools connection.
 * Puppeteer pauses every new window until it attaches to it; a window the
 * host refuses never gets there, and the paused opener would hang with it.
 * Disconnect puppeteer first.
 * `userGesture` makes the page treat the code as
 * run from a user's click.
 */
export async function evaluateUnattached(session: HostSession, expression: string, userGesture = false) {
  const targets = (await (await fetch(`http://127.0.0.1:${session.port}/json/list`)).json()) as {
    url: string;
    webSocketDebuggerUrl: string;
  }[];
  const target = targets.find((t) => t.url.startsWith(APP_ORIGIN));
  if (!target) throw new Error('no app page');
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  try {
    await new Promise<void>((resolvePromise) => socket.once('open', resolvePromise));
    return await new Promise((resolvePromise, reject) => {
      socket.on('error', reject);
      socket.on('message', (data) => {
        const message = JSON.parse(data.toString()) as { id?: number; result?: { result: { value: unknown } } };
        if (message.id === 1) resolvePromise(message.result?.result.value);
      });
      socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true, userGesture, awaitPromise: true } }));
    });
  } finally {
    socket.close();
  }
}

/**
 * The display's window tree as `xwininfo` prints it. A window that goes away
 * while xwininfo walks the tree makes it fail ("Can't query window tree");
 * a new walk a moment later sees the tree without it.
 */
function windowTree(display: Display): string {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return execFileSync('xwininfo', ['-root', '-tree', '-display', display.name], {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'pipe'],
      });
    } catch (error) {
      if (attempt >= 5) throw error;
      execFileSync('sleep', ['0.1']);
    }
  }
}

/**
 * The ids of the mapped windows that the process with this id owns (as its
 * windows' _NET_WM_PID says); none yet gives an empty list.
 */
export function visibleWindowsOf(display: Display, pid: number): string[] {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
      encoding: 'utf8',
      env: { ...process.env, DISPLAY: display.name },
      stdio: ['ignore', 'pipe', 'ignore'],
    })
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

/** Runs xdotool on a display. */
export function xdotool(display: Display, args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', env: { ...process.env, DISPLAY: display.name } }).trim();
}

/** The titles of the top-level windows on a display. */
export function windowTitles(display: Display): string[] {
  const tree = windowTree(display);
  return [...tree.matchAll(/^\s+0x[0-9a-f]+ "([^"]*)"/gm)].map((m) => m[1]);
}

/**
 * How many of the program's windows with this title a display shows (Qt's
 * 1×1 group leader, which carries the title too, does not count).
 */
export function appWindowCount(display: Display, title: string): number {
  const tree = windowTree(display);
  return tree.split('\n').filter((line) => line.includes(`"${title}": ("`)).length;
}

export function removeHome(home: string) {
  rmSync(home, { recursive: true, force: true });
}

/**
 * Copies of the program running with this home, our children or not (a
 * restarted copy is not our child).
 */
export function copiesWithHome(home: string): number[] {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        return (
          readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].endsWith('quillhaven-folioverse') &&
          readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)
        );
      } catch {
        return false;
      }
    })
    .map(Number);
}

import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';

export const APP_ORIGIN = 'quillhaven://app';

export interface Display {
  name: string;
  stop(): void;
}

/// Starts Xvfb on a free display number (the server picks it and tells us).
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

/// A temporary home with its own XDG folders, so no test touches a real profile.
export function makeHome(): string {
  const home = mkdtempSync(join(tmpdir(), 'folio-home-'));
  for (const sub of ['.config', '.local/share', '.cache', 'runtime']) mkdirSync(join(home, sub), { recursive: true });
  return home;
}

export interface LaunchOptions {
  home: string;
  display: Display;
  args?: string[];
  env?: Record<string, string>;
  executable?: string;
  /// Wait for the DevTools endpoint and connect (default true).
  connect?: boolean;
}

export interface HostSession {
  process: ChildProcess;
  browser: Browser | null;
  page: Page | null;
  output(): string;
  exited: Promise<number | null>;
  /// Closes the window as a user would (SIGTERM is handled as a close) and
  /// waits for the process to end; returns its exit code.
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
  await waitFor(
    async () => {
      if (gone) throw new Error(`the host exited early:\n${output}`);
      return (await fetch(`http://127.0.0.1:${port}/json/version`)).ok;
    },
    'the DevTools endpoint',
  );
  session.browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
  session.page = await waitFor(async () => {
    const pages = await session.browser!.pages();
    return pages.find((p) => p.url().startsWith(APP_ORIGIN));
  }, 'the app page');
  await waitFor(() => session.page!.evaluate(() => document.readyState === 'complete'), 'the page to load');
  return session;
}

/// The titles of the top-level windows on a display.
export function windowTitles(display: Display): string[] {
  const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', display.name], { encoding: 'utf8' });
  return [...tree.matchAll(/^\s+0x[0-9a-f]+ "([^"]*)"/gm)].map((m) => m[1]);
}

export function removeHome(home: string) {
  rmSync(home, { recursive: true, force: true });
}

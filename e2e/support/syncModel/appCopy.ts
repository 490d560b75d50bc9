// One copy of the app for the sync suite: its own HOME and keyring, the real
// host against the fake, driven through the store's and Drive's test hooks.
import type { Page } from 'puppeteer-core';
import type { FakeGoogle } from '../fakeServer/google';
import { launchHost, makeHome, removeHome, waitFor, type Display, type HostSession } from '../host';
import { startKeyring, type SessionKeyring } from '../keyring';
import { DRIVE_REQUEST_TIMEOUT, DRIVE_TRANSFER_TIMEOUT } from '../../../web/drive/constants';
import type { Content } from './content';

/**
 * Request and transfer time-out of runs dealt faults: long enough for a
 * slow machine, short enough that a hung request costs little. Other runs
 * keep the build's own, so that a busy machine does not fail them.
 */
export const FAULT_TIMEOUT_MS = 4000;

export interface LocalNotebook {
  id: string;
  title: string;
  trashed: boolean;
  pages: Content;
}

export interface LocalSnapshot {
  notebooks: LocalNotebook[];
  /** The `files` and `alias` records of the folder of the last run. */
  files: Record<string, string>;
  alias: Record<string, string>;
}

export type RunOutcome = { ok: Record<string, number>; ms: number } | { failed: string; ms: number };

type Hooks = { __folioStore: any; __folioDrive: any; [key: string]: any };

export class AppCopy {
  home = '';
  private keyring: SessionKeyring | null = null;
  private host: HostSession | null = null;
  /** How far this computer's clock runs from the real one, in ms. */
  private clockOffset = 0;

  constructor(
    readonly name: string,
    private readonly display: Display,
    private readonly fake: FakeGoogle,
  ) {}

  get page(): Page {
    if (!this.host?.page) throw new Error(`${this.name} is not running`);
    return this.host.page;
  }

  async start(): Promise<void> {
    this.home = makeHome();
    this.keyring = await startKeyring(this.home);
    await this.launch();
  }

  private async launch(): Promise<void> {
    this.host = await launchHost({
      home: this.home,
      display: this.display,
      env: { ...this.keyring!.env, FOLIO_TEST_SERVICE_ORIGIN: this.fake.server.origin },
    });
    await waitFor(
      () => this.page.evaluate(() => '__folioDrive' in window && '__folioStore' in window),
      'the test hooks',
      60_000,
    );
    if (this.clockOffset) await this.applyClock();
  }

  /** Sets this computer's clock `offsetMs` from the real one, as a clock set
   *  wrong (or put right) would be: every later reading of the time in the
   *  page, the app's stamps and token expiry included, is that far off. It
   *  stays set across a crash. */
  async setClock(offsetMs: number): Promise<void> {
    this.clockOffset = offsetMs;
    await this.applyClock();
  }

  get clock(): number {
    return this.clockOffset;
  }

  private applyClock(): Promise<void> {
    return this.page.evaluate((offset) => {
      const hooks = window as unknown as { __realDate?: DateConstructor };
      const Real = (hooks.__realDate ??= Date);
      class Shifted extends Real {
        constructor(...args: unknown[]) {
          if (args.length === 0) super(Real.now() + offset);
          else super(...(args as [number]));
        }
        static now(): number {
          return Real.now() + offset;
        }
      }
      (window as unknown as { Date: DateConstructor }).Date = (offset ? Shifted : Real) as DateConstructor;
    }, this.clockOffset);
  }

  /**
   * Kills the app as a crash would (kill -9), then starts it again on the
   * same profile.
   */
  async crash(): Promise<void> {
    const host = this.host;
    if (host) {
      host.process.kill('SIGKILL');
      await host.exited;
      await host.browser?.disconnect().catch(() => undefined);
    }
    await this.launch();
    // The connection flag, set moments before the kill, may not have reached
    // the disk; the tokens did (the keychain), and storing them again sets it.
    if (this.refreshes.size) {
      await this.page.evaluate(async () => {
        const drive = (window as unknown as Hooks).__folioDrive;
        if (!drive.isDriveConnected()) await drive.storeDriveTokens(await drive.readDriveTokens());
      });
    }
  }

  async stop(): Promise<void> {
    await this.host?.close();
    this.keyring?.stop();
    if (this.home) removeHome(this.home);
  }

  /** Back to an empty, disconnected app without restarting it. */
  async reset(): Promise<void> {
    this.refreshes.clear();
    await this.setClock(0);
    await this.page.evaluate(async () => {
      const { __folioStore: store, __folioDrive: drive } = window as unknown as Hooks;
      await drive.waitForDriveSync();
      await drive.disconnectDrive();
      await store.db.transaction('rw', store.db.notebooks, store.db.pages, store.db.bookkeeping, async () => {
        await store.db.notebooks.clear();
        await store.db.pages.clear();
        await store.db.bookkeeping.clear();
      });
      for (const key of Object.keys(localStorage)) if (key.startsWith('fv:drive:')) localStorage.removeItem(key);
    });
  }

  /**
   * The refresh tokens of this copy's connections since its reset: every
   * access token the fake issues for them, renewed ones too, carries this
   * copy's requests.
   */
  private readonly refreshes = new Set<string>();

  /** Signs in with tokens the fake issued, as a completed sign-in stores them. */
  async connect(): Promise<void> {
    const tokens = this.fake.state.issueTokens();
    this.refreshes.add(tokens.refresh);
    // Its expiry on this computer's clock, as a sign-in here reckons it.
    await this.page.evaluate(
      (t) => (window as unknown as Hooks).__folioDrive.storeDriveTokens({ ...t, expires: Date.now() + 3_000_000 }),
      tokens,
    );
  }

  /** Whether a request's Authorization header holds this copy's token. */
  sends(authorization: string): boolean {
    const access = authorization.replace(/^Bearer /, '');
    return this.holds(this.fake.state.accessTokens.get(access)?.refresh ?? '');
  }

  /** Whether `refresh` is the refresh token of a connection of this copy. */
  holds(refresh: string): boolean {
    return this.refreshes.has(refresh);
  }

  /** Waits until no sync run is in flight here (a timed one included). */
  settled(): Promise<void> {
    return this.page.evaluate(() => (window as unknown as Hooks).__folioDrive.waitForDriveSync());
  }

  disconnect(): Promise<void> {
    return this.page.evaluate(() => (window as unknown as Hooks).__folioDrive.disconnectDrive());
  }

  /** Disconnect, then a sign-in to the same account. */
  async reconnect(): Promise<void> {
    await this.disconnect();
    await this.connect();
  }

  /** Marks the stored access token as expired, so the next request renews it. */
  expireToken(): Promise<void> {
    return this.page.evaluate(async () => {
      const drive = (window as unknown as Hooks).__folioDrive;
      const token = await drive.readDriveTokens();
      if (token) await drive.storeDriveTokens({ ...token, expires: 0 });
    });
  }

  snapshot(): Promise<LocalSnapshot> {
    return this.page.evaluate(async () => {
      const db = (window as unknown as Hooks).__folioStore.db;
      const notebooks = (await db.notebooks.toArray()) as { id: string; title: string; deletedAt?: number }[];
      const pages = (await db.pages.toArray()) as { notebookId: string; pageNumber: number; contentHTML: string }[];
      pages.sort((a, b) => a.pageNumber - b.pageNumber);
      const read = async (key: string) => (await db.bookkeeping.get(key))?.value;
      const folderId = (await read('drive:state'))?.folderId ?? '';
      const records = (await read(`drive:records:${folderId}`)) ?? {};
      return {
        notebooks: notebooks.map((nb) => ({
          id: nb.id,
          title: nb.title,
          trashed: nb.deletedAt !== undefined,
          pages: pages.filter((page) => page.notebookId === nb.id).map((page) => page.contentHTML),
        })),
        files: records.files ?? {},
        alias: records.alias ?? {},
      };
    });
  }

  /** Calls a store operation by name; answers the created notebook's id, if any. */
  store(name: string, ...args: unknown[]): Promise<string | null> {
    return this.page.evaluate(
      async (fn, list) => {
        const value = await (window as unknown as Hooks).__folioStore[fn](...list);
        return value && typeof value === 'object' && 'id' in value ? String(value.id) : null;
      },
      name,
      args,
    );
  }

  /** Appends one paragraph to the notebook's first page. */
  appendToFirstPage(notebookId: string, html: string): Promise<void> {
    return this.page.evaluate(
      async (id, add) => {
        const store = (window as unknown as Hooks).__folioStore;
        const [first] = await store.loadPages(id);
        await store.updatePage(first.id, { contentHTML: (first.contentHTML ?? '') + add });
      },
      notebookId,
      html,
    );
  }

  /**
   * Starts a sync run; `finish` waits for its outcome. An interactive run
   * answers name clashes from `answers` in turn ("skip" once they run out).
   */
  startSync(
    interactive: boolean,
    answers: ('add' | 'skip')[],
    timeouts = { requestTimeout: DRIVE_REQUEST_TIMEOUT, transferTimeout: DRIVE_TRANSFER_TIMEOUT },
  ): Promise<{ finish: () => Promise<RunOutcome> }> {
    const slot = `__syncRun${Math.random().toString(36).slice(2)}`;
    return this.page
      .evaluate(
        (name, asInteractive, list, times) => {
          const hooks = window as unknown as Hooks;
          hooks.__folioDrive.overrideDriveSettings(times);
          if (asInteractive) {
            const queue = [...list];
            hooks.__folioStore.setClashPrompt(async () => ({ choice: queue.shift() ?? 'skip', all: false }));
          }
          const started = performance.now();
          hooks[name] = hooks.__folioDrive.syncDrive({ interactive: asInteractive }).then(
            (stats: Record<string, number>) => ({ ok: { ...stats }, ms: performance.now() - started }),
            (error: unknown) => ({
              failed: error instanceof Error ? error.message : String(error),
              ms: performance.now() - started,
            }),
          );
        },
        slot,
        interactive,
        answers,
        timeouts,
      )
      .then(() => ({
        finish: () =>
          this.page.evaluate(async (name) => {
            const hooks = window as unknown as Hooks;
            const outcome = await hooks[name];
            delete hooks[name];
            return outcome as RunOutcome;
          }, slot),
      }));
  }
}

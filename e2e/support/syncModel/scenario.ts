// One seed of the randomized sync suite: local edits on one or two copies of
// the app, changes made elsewhere, faults and sync runs, with the invariants
// checked after every step; then the computers must go quiet. Everything is
// drawn from the seed, so a seed replays.
import { seededRandom } from '../../../web/test/seededRandom';
import type { FaultKind } from '../fakeServer/faults';
import type { FakeGoogle } from '../fakeServer/google';
import { waitFor } from '../host';
import { FAULT_TIMEOUT_MS, type AppCopy, type LocalNotebook, type LocalSnapshot, type RunOutcome } from './appCopy';
import { ELSEWHERE, SyncChecker } from './checker';
import { TokenSource, tokenHtml } from './content';
import { driveView } from './driveView';
import {
  addForeignFile,
  addNotebookFile,
  addOversizeFile,
  editNotebookFile,
  notebookFiles,
  type ElsewhereChange,
} from './elsewhere';
import { DRIVE_DOWNLOAD_LIMIT } from '../../../web/drive/constants';

const TITLES = ['Diary', 'Trip', 'Garden', 'Recipes', 'diary', 'Letters'];
const FAULT_KINDS: FaultKind[] = [
  401,
  403,
  'quota',
  500,
  503,
  'hang',
  'stall',
  'drop-before',
  'drop-after',
  'truncate',
];
const DRIVE_PATHS = /^\/(drive|upload)\//;
const QUIET_ROUNDS = 5;
const HOUR = 3_600_000;
/** The share of steps that a clock change or an unreadable file precedes,
 *  and the offset of the seed of their stream. */
const ODDITY_SHARE = 0.12;
const ODDITY_STREAM = 0x5eed;
/** What a file in the folder that is no backup may hold. */
const FOREIGN_TEXTS = ['Shopping list: eggs, flour', '{"format":"something-else","pages":[]}', '{"format":'];

export interface SeedOptions {
  steps: number;
  /** Changes elsewhere may carry a stamp older than the file's. */
  staleStamps: boolean;
}

export interface SeedResult {
  seed: number;
  steps: number;
  log: string[];
  violations: string[];
  /** How often each fault was dealt, by kind. */
  faults: Record<string, number>;
  runs: number;
  failedRuns: number;
  arrivals: number;
  copies: number;
  /** Milliseconds of each completed run. */
  runTimes: number[];
}

type Rng = () => number;

function pick<T>(rng: Rng, list: readonly T[]): T {
  return list[Math.floor(rng() * list.length)];
}

function weighted<T extends string>(rng: Rng, table: [T, number][]): T {
  let roll = rng() * table.reduce((sum, [, weight]) => sum + weight, 0);
  for (const [value, weight] of table) {
    roll -= weight;
    if (roll < 0) return value;
  }
  return table[table.length - 1][0];
}

type LocalChange = 'create' | 'edit' | 'retitle' | 'trash' | 'restore' | 'delete' | 'merge';
type RunKind = 'plain' | 'faults' | 'renewal' | 'disconnect' | 'reconnect' | 'close' | 'crash';

class SeedRun {
  private readonly rng: Rng;
  /** The stream of the clocks and unreadable files. */
  private readonly odd: Rng;
  private readonly tokens: TokenSource;
  private readonly checker: SyncChecker;
  private readonly active: AppCopy[];
  readonly result: SeedResult;
  private step = 0;

  constructor(
    readonly seed: number,
    private readonly fake: FakeGoogle,
    private readonly copies: AppCopy[],
    private readonly options: SeedOptions,
  ) {
    this.rng = seededRandom(seed);
    this.odd = seededRandom(seed + ODDITY_STREAM);
    this.tokens = new TokenSource(seed);
    this.checker = new SyncChecker(
      copies.map((copy) => copy.name),
      (refresh) => copies.find((copy) => copy.holds(refresh))?.name,
    );
    // Half the seeds bring in a second computer; the others change Drive
    // only through the test.
    this.active = this.rng() < 0.5 ? copies : copies.slice(0, 1);
    this.result = {
      seed,
      steps: 0,
      log: [`computers: ${this.active.map((copy) => copy.name).join(', ')}`],
      violations: [],
      faults: {},
      runs: 0,
      failedRuns: 0,
      arrivals: 0,
      copies: 0,
      runTimes: [],
    };
  }

  /** The length of the fake's request log when the last step ended. */
  private requestMark = 0;

  /** Requests that came between the test's steps: the app's own timed runs
   *  (after a start, and every ten minutes), which may overlap the next step. */
  private noteRequestsBetweenSteps() {
    const between = this.fake.server.log.slice(this.requestMark).filter((entry) => entry.method !== 'OPTIONS');
    this.requestMark = this.fake.server.log.length;
    for (const copy of this.active) {
      const own = between.filter((entry) => copy.sends(entry.authorization));
      if (own.length) this.log(`${copy.name} timed run between steps (${own.length} requests so far)`);
    }
    this.logRequests(between);
  }

  /** With SYNC_VERBOSE=requests: each request, with the computer that sent it. */
  private logRequests(entries: { method: string; path: string; authorization: string; at: number }[]) {
    if (process.env.SYNC_VERBOSE !== 'requests') return;
    for (const entry of entries) {
      const sender = this.active.find((copy) => copy.sends(entry.authorization))?.name ?? '?';
      this.log(`  ${((entry.at - this.started) / 1000).toFixed(1)}s ${sender} ${entry.method} ${entry.path}`);
    }
  }

  private readonly started = Date.now();

  private log(text: string) {
    const at = process.env.SYNC_VERBOSE === 'requests' ? ` @${((Date.now() - this.started) / 1000).toFixed(1)}s` : '';
    this.result.log.push(`${this.step}${at} ${text}`);
  }

  private count(kind: string) {
    this.result.faults[kind] = (this.result.faults[kind] ?? 0) + 1;
  }

  private drive() {
    return driveView(this.fake.state);
  }

  private async snapshots(): Promise<Map<string, LocalSnapshot>> {
    const all = new Map<string, LocalSnapshot>();
    for (const copy of this.copies) all.set(copy.name, await copy.snapshot());
    return all;
  }

  /**
   * The seed's steps and checks; a step that throws (a hung page, say) ends
   * the seed as a violation, so that the steps up to it still print.
   */
  async run(): Promise<SeedResult> {
    try {
      return await this.runSteps();
    } catch (error) {
      this.result.violations = [
        ...new Set(this.checker.violations),
        `step ${this.step}: the seed stopped: ${error instanceof Error ? error.message : String(error)}`,
      ];
      return this.result;
    }
  }

  private async runSteps(): Promise<SeedResult> {
    this.fake.faults.clear();
    this.fake.state.files.clear();
    this.fake.state.quotaBytes = Number.POSITIVE_INFINITY;
    for (const copy of this.copies) await copy.reset();
    // Half the seeds with two computers start with their clocks hours apart.
    if (this.active.length > 1 && this.odd() < 0.5) await this.setClock(this.active[1], this.drawClock());
    for (const copy of this.active) {
      await copy.connect();
      this.checker.setConnected(copy.name, true);
    }
    for (const copy of this.active) for (let i = 0; i < 2; i++) await this.localChange(copy, 'create');
    this.requestMark = this.fake.server.log.length;
    for (this.step = 1; this.step <= this.options.steps; this.step++) {
      this.checker.step = this.step;
      const what = weighted(this.rng, [
        ['local', 35],
        ['elsewhere', 20],
        ['sync', 45],
      ] as ['local' | 'elsewhere' | 'sync', number][]);
      const copy = pick(this.rng, this.active);
      this.noteRequestsBetweenSteps();
      await this.maybeOddity();
      if (what === 'local') await this.localChange(copy, this.drawLocalChange());
      else if (what === 'elsewhere') await this.elsewhereChange(this.drawElsewhereChange());
      else await this.sync(copy, this.drawRunKind());
      // A sync step logged its window's requests; any other step's came from timed runs.
      if (what === 'sync') this.requestMark = this.fake.server.log.length;
      else this.noteRequestsBetweenSteps();
    }
    this.result.steps = this.options.steps;
    await this.quiet();
    this.checker.checkBackedUp(
      new Map(await Promise.all(this.active.map(async (copy) => [copy.name, await copy.snapshot()] as const))),
      this.drive(),
    );
    this.result.arrivals = this.checker.arrivals;
    this.result.copies = this.checker.copies;
    this.result.violations = [...new Set(this.checker.violations)];
    return this.result;
  }

  /** Now and then, before a step: a computer's clock set apart (or right
   *  again), or a file in Drive that no run can read. Drawn from a stream
   *  of their own, so that the other steps of a seed stay as they were
   *  before these came in. */
  private async maybeOddity() {
    if (this.odd() >= ODDITY_SHARE) return;
    const what = weighted(this.odd, [
      ['clock', 2],
      ['foreign', 1],
      ['oversize', 1],
    ] as ['clock' | 'foreign' | 'oversize', number][]);
    if (what === 'clock') {
      await this.setClock(pick(this.odd, this.active), this.drawClock());
    } else {
      await this.noRunInFlight();
      this.unreadableFile(what);
    }
  }

  /** A file in the folder that is no backup, or one too large to download. */
  private unreadableFile(change: 'foreign' | 'oversize') {
    const state = this.fake.state;
    let detail = '';
    switch (change) {
      case 'foreign': {
        const title = pick(this.odd, TITLES);
        const withId = this.odd() < 0.7;
        const file = addForeignFile(state, title, withId, pick(this.odd, FOREIGN_TEXTS));
        detail = `${file.id} "${title}"${withId ? ' with a notebook id' : ''}`;
        break;
      }
      case 'oversize': {
        const title = pick(this.odd, TITLES);
        // Declared, as Drive does; now and then counted as it arrives, which
        // costs every run that meets it the whole 200 MiB.
        const declared = this.odd() < 0.9;
        const file = addOversizeFile(state, title, DRIVE_DOWNLOAD_LIMIT + 1, declared);
        detail = `${file.id} "${title}" ${declared ? 'declared' : 'undeclared'}`;
        break;
      }
    }
    this.log(`elsewhere ${change} ${detail}`);
    this.checker.noteDriveWrites(ELSEWHERE, this.drive());
  }

  /** A clock up to three hours either way, or right again. */
  private drawClock(): number {
    if (this.odd() < 0.25) return 0;
    return Math.round((this.odd() * 2 - 1) * 3 * HOUR);
  }

  private async setClock(copy: AppCopy, offset: number) {
    const before = copy.clock;
    await copy.setClock(offset);
    this.count('clock');
    this.log(`${copy.name} clock ${formatOffset(before)} → ${formatOffset(offset)}`);
  }

  private drawLocalChange(): LocalChange {
    return weighted(this.rng, [
      ['create', 3],
      ['edit', 5],
      ['retitle', 2],
      ['trash', 1],
      ['restore', 1],
      ['delete', 2],
      ['merge', 1],
    ] as [LocalChange, number][]);
  }

  private drawElsewhereChange(): ElsewhereChange {
    return weighted(this.rng, [
      ['new', 3],
      ['newer', 4],
      ['stale', this.options.staleStamps ? 2 : 0],
      ['identical', 2],
      ['trash', 1],
    ] as [ElsewhereChange, number][]);
  }

  private drawRunKind(): RunKind {
    return weighted(this.rng, [
      ['plain', 10],
      ['faults', 7],
      ['renewal', 1.5],
      ['disconnect', 1.5],
      ['reconnect', 1],
      ['close', 1],
      ['crash', 1],
    ] as [RunKind, number][]);
  }

  private async localChange(copy: AppCopy, change: LocalChange) {
    const before = await copy.snapshot();
    const shelf = before.notebooks.filter((nb) => !nb.trashed);
    const trashed = before.notebooks.filter((nb) => nb.trashed);
    const impossible =
      (change === 'restore' && !trashed.length) || (change === 'merge' && shelf.length < 2) || !before.notebooks.length;
    if (impossible) change = 'create';
    if (!shelf.length && ['edit', 'retitle', 'trash'].includes(change)) change = 'create';
    const token = this.tokens.take();
    const touched: string[] = [];
    let detail = '';
    switch (change) {
      case 'create': {
        const id = (await copy.store('createNotebook', pick(this.rng, TITLES), '', '', 'classic'))!;
        await copy.appendToFirstPage(id, tokenHtml(token));
        touched.push(id);
        detail = `${id} ${token}`;
        break;
      }
      case 'edit': {
        const notebook = pick(this.rng, shelf);
        await copy.appendToFirstPage(notebook.id, tokenHtml(token));
        touched.push(notebook.id);
        detail = `${describe(notebook)} + ${token}`;
        break;
      }
      case 'retitle': {
        const notebook = pick(this.rng, shelf);
        const title = pick(this.rng, TITLES);
        await copy.store('updateNotebook', notebook.id, { title });
        touched.push(notebook.id);
        detail = `${describe(notebook)} → "${title}"`;
        break;
      }
      case 'trash':
      case 'restore': {
        const notebook = pick(this.rng, change === 'trash' ? shelf : trashed);
        await copy.store(change === 'trash' ? 'trashNotebook' : 'restoreFromTrash', notebook.id);
        touched.push(notebook.id);
        detail = describe(notebook);
        break;
      }
      case 'delete': {
        const notebook = pick(this.rng, before.notebooks);
        const fromDrive = this.rng() < 0.5;
        await copy.store('setDeleteFromDrive', fromDrive);
        await copy.store('deleteNotebookForever', notebook.id);
        this.checker.deletedForGood(notebook);
        if (fromDrive) this.checker.allowDriveTrash(notebook.id, before, this.drive());
        touched.push(notebook.id);
        detail = `${describe(notebook)} ${fromDrive ? 'and from Drive' : 'kept in Drive'}`;
        break;
      }
      case 'merge': {
        const first = pick(this.rng, shelf);
        const second = pick(this.rng, shelf.filter((nb) => nb !== first));
        const id = (await copy.store('mergeNotebooks', [first.id, second.id], pick(this.rng, TITLES)))!;
        touched.push(id);
        detail = `${describe(first)} + ${describe(second)} → ${id}`;
        break;
      }
    }
    this.log(`${copy.name} ${change} ${detail}`);
    this.checker.afterLocalChange(copy.name, await copy.snapshot(), touched, this.drive());
  }

  /** Another computer's upload never lands inside a run here: an upload
   *  that listed Drive before it would replace it, and that computer would
   *  still hold the version, but the test holds none. So the app's own
   *  timed runs (after a start, every ten minutes) finish first. */
  private async noRunInFlight() {
    for (const copy of this.active) await copy.settled();
  }

  private async elsewhereChange(change: ElsewhereChange): Promise<void> {
    await this.noRunInFlight();
    const state = this.fake.state;
    const files = notebookFiles(state);
    if (!files.length && change !== 'identical') change = 'new';
    const token = this.tokens.take();
    let detail = '';
    switch (change) {
      case 'new': {
        const title = pick(this.rng, TITLES);
        const file = addNotebookFile(state, title, [tokenHtml(token)], Date.now());
        detail = `${file.id} "${title}" ${token}`;
        break;
      }
      case 'newer':
      case 'stale': {
        const file = pick(this.rng, files);
        const stamp = Number(file.appProperties.stamp) || 0;
        const older = Math.max(1, stamp - 1 - Math.floor(this.rng() * 100_000));
        const next = change === 'newer' ? Math.max(Date.now(), stamp + 1) : older;
        editNotebookFile(file, token, next);
        detail = `${file.id} "${file.appProperties.title}" + ${token} stamp ${stamp} → ${next}`;
        break;
      }
      case 'identical': {
        const source = pick(this.rng, this.active);
        const shelf = (await source.snapshot()).notebooks.filter((nb) => !nb.trashed);
        if (!shelf.length) return this.elsewhereChange('new');
        const notebook = pick(this.rng, shelf);
        const title = this.rng() < 0.6 ? notebook.title : pick(this.rng, TITLES);
        const file = addNotebookFile(state, title, notebook.pages, Date.now());
        detail = `${file.id} "${title}" as ${source.name}'s ${describe(notebook)}`;
        break;
      }
      case 'trash': {
        const file = pick(this.rng, files);
        file.trashed = true;
        this.checker.trashedElsewhere(file.id);
        detail = `${file.id} "${file.appProperties.title}"`;
        break;
      }
    }
    this.log(`elsewhere ${change} ${detail}`);
    this.checker.noteDriveWrites(ELSEWHERE, this.drive());
  }

  private async sync(copy: AppCopy, kind: RunKind) {
    const interactive = this.rng() < 0.3;
    const answers = Array.from({ length: 4 }, () => (this.rng() < 0.5 ? 'add' : 'skip') as 'add' | 'skip');
    const faultsBefore = this.fake.faults.applied.length;
    let note = '';
    if (kind === 'faults') {
      const rate = 0.1 + this.rng() * 0.25;
      // Only this copy's requests: another copy's timed run at the same
      // moment keeps the build's long time-outs, and a hung request would
      // hold it for minutes.
      this.fake.faults.randomly(Math.floor(this.rng() * 2 ** 31), rate, FAULT_KINDS, {
        path: DRIVE_PATHS,
        from: (authorization) => copy.sends(authorization),
      });
      note = ` rate ${rate.toFixed(2)}`;
    } else if (kind === 'reconnect') {
      // Disconnect and Connect again, to the same account, before the run.
      await copy.reconnect();
    } else if (kind === 'renewal') {
      await copy.expireToken();
      if (this.rng() < 0.5) {
        this.fake.faults.add({ kind: 'revoked-token', path: '/token' });
        note = ' refused';
      }
    }
    const requestsBefore = this.fake.server.log.length;
    const short = { requestTimeout: FAULT_TIMEOUT_MS, transferTimeout: FAULT_TIMEOUT_MS };
    const run = await copy.startSync(interactive, answers, kind === 'faults' ? short : undefined);
    let outcome: RunOutcome | null = null;
    if (kind === 'disconnect' || kind === 'close') {
      const after = 1 + Math.floor(this.rng() * 6);
      const finishing = run.finish().then((value) => (outcome = value));
      await waitFor(
        async () => outcome !== null || this.fake.server.log.length - requestsBefore >= after,
        'the run to make its requests',
        60_000,
      );
      note = ` after ${after} requests`;
      if (kind === 'disconnect') {
        await copy.disconnect();
        await finishing;
      } else {
        // The app killed in the middle of the run (kill -9).
        finishing.catch(() => undefined);
        await copy.crash();
        outcome = { failed: 'killed', ms: 0 };
      }
      this.count(kind);
    } else {
      outcome = await run.finish();
      // Killed right after a completed run: whatever it recorded last must
      // already be on disk.
      if (kind === 'crash') await copy.crash();
    }
    this.fake.faults.clear();
    if (kind === 'renewal' || kind === 'reconnect' || kind === 'crash') this.count(kind);
    for (const fault of this.fake.faults.applied.slice(faultsBefore)) this.count(String(fault.kind));
    const done = outcome!;
    this.result.runs += 1;
    if ('ok' in done) this.result.runTimes.push(done.ms);
    else this.result.failedRuns += 1;
    const dealt = this.fake.faults.applied
      .slice(faultsBefore)
      .map((fault) => `${fault.kind} ${fault.method} ${fault.path}`);
    const requests = this.fake.server.log.slice(requestsBefore).filter((entry) => entry.method !== 'OPTIONS');
    this.log(
      `${copy.name} sync ${interactive ? 'interactive ' : ''}${kind}${note}` +
        (dealt.length ? ` [${dealt.join('; ')}]` : '') +
        ` → ${'ok' in done ? JSON.stringify(done.ok) : `failed: ${done.failed}`} (${requests.length} requests)`,
    );
    this.logRequests(requests);
    this.checker.afterRun(copy.name, 'ok' in done, await this.snapshots(), this.drive());
    // The same account again: what the app saw there stays with it.
    if (kind === 'disconnect') await copy.connect();
  }

  /**
   * Faults and edits stop: each round syncs every computer once; a round
   * that uploads nothing and adds no notebook anywhere ends the seed.
   */
  private async quiet() {
    for (let round = 1; round <= QUIET_ROUNDS; round++) {
      this.step += 1;
      this.checker.step = this.step;
      let changes = 0;
      for (const copy of this.active) {
        const requestsBefore = this.fake.server.log.length;
        const notebooksBefore = (await copy.snapshot()).notebooks.length;
        const outcome = await (await copy.startSync(false, [])).finish();
        this.result.runs += 1;
        const uploads = this.fake.server.log
          .slice(requestsBefore)
          .filter((entry) => entry.path.startsWith('/upload/')).length;
        const snapshots = await this.snapshots();
        const added = snapshots.get(copy.name)!.notebooks.length - notebooksBefore;
        changes += uploads + Math.max(0, added);
        if ('ok' in outcome) this.result.runTimes.push(outcome.ms);
        else {
          this.result.failedRuns += 1;
          this.checker.violations.push(`quiet round ${round}: ${copy.name}'s run failed: ${outcome.failed}`);
        }
        this.log(
          `${copy.name} quiet round ${round} → ${'ok' in outcome ? JSON.stringify(outcome.ok) : outcome.failed}` +
            ` (${uploads} uploads, ${added} added)`,
        );
        this.logRequests(this.fake.server.log.slice(requestsBefore).filter((entry) => entry.method !== 'OPTIONS'));
        this.checker.afterRun(copy.name, 'ok' in outcome, snapshots, this.drive());
      }
      if (changes === 0) return;
    }
    this.checker.violations.push(`not quiet after ${QUIET_ROUNDS} rounds`);
  }
}

function formatOffset(ms: number): string {
  return `${ms < 0 ? '-' : '+'}${(Math.abs(ms) / 60_000).toFixed(0)} min`;
}

function describe(notebook: LocalNotebook): string {
  return `${notebook.id.slice(0, 8)} "${notebook.title}"`;
}

export function runSeed(seed: number, fake: FakeGoogle, copies: AppCopy[], options: SeedOptions): Promise<SeedResult> {
  return new SeedRun(seed, fake, copies, options).run();
}

/** The seeds named in SYNC_SEEDS ("7,12,40"), else `fallback`. */
export function seedsFromEnvironment(fallback: number[]): number[] {
  const named = (process.env.SYNC_SEEDS ?? '')
    .split(',')
    .map((text) => text.trim())
    .filter(Boolean)
    .map(Number);
  return named.length ? named : fallback;
}

const VIOLATION_KINDS: [string, RegExp][] = [
  ['lost notebook', / lost notebook /],
  ['changed notebook', / changed its /],
  ['lost change elsewhere', /neither here nor in Drive/],
  ['brought in twice', /brought in a Drive version twice|found in no Drive version/],
  ['two Drive files', / Drive files: /],
  ['not quiet', /not quiet|quiet round/],
  ['not backed up', /not backed up/],
];

/** The kind of a violation, for the figures. */
export function violationKind(text: string): string {
  return VIOLATION_KINDS.find(([, pattern]) => pattern.test(text))?.[0] ?? 'other';
}

/**
 * Whether changes elsewhere may carry stamps older than their file's:
 * SYNC_STALE=1 or 0, else `fallback`.
 */
export function staleStampsFromEnvironment(fallback: boolean): boolean {
  const named = process.env.SYNC_STALE;
  return named === undefined || named === '' ? fallback : named !== '0';
}

/** What a failed seed prints: enough to read the fault and replay it. */
export function seedReport(result: SeedResult): string {
  return [
    `seed ${result.seed} (replay: SYNC_SEEDS=${result.seed})`,
    ...result.violations.map((text) => `VIOLATION ${text}`),
    'steps:',
    ...result.log,
  ].join('\n');
}

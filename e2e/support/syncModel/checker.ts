// The invariants of the two-way sync, checked after every step of a seed:
// - no local notebook is lost, and none changes title, place (shelf or
//   trash) or content except by the test;
// - every Drive version written elsewhere while a computer was connected, to
//   a file new then or seen by a completed run of it since it connected, is,
//   after that computer's next completed run, a notebook there, or still in
//   Drive (or on another computer that will upload it), or in the Drive trash
//   because someone deleted that notebook for good with the preference on,
//   unless a user deleted for good a notebook holding it;
// - every version any computer or Drive held is still in some notebook (on
//   any computer, its trash included) or current Drive file, unless it went
//   to the Drive trash by a user's wish or a user deleted for good a
//   notebook holding it;
// - no Drive file version is brought into a computer twice;
// - no notebook has two Drive files;
// - once the computers went quiet, what every notebook on their shelves
//   holds is in some current Drive file.
import { contentKey, contentTokens, holdsAll } from './content';
import type { LocalNotebook, LocalSnapshot } from './appCopy';
import { latest, type DriveEntry } from './driveView';

interface Expected {
  title: string;
  trashed: boolean;
  key: string;
}

interface Owed {
  tokens: Set<string>;
  fileId: string;
  step: number;
}

class ComputerModel {
  connected = false;
  readonly expected = new Map<string, Expected>();
  owed: Owed[] = [];
  /** Drive versions ("file#index") this computer wrote or brought in. */
  used = new Set<string>();
  /** Drive files a completed run of this computer saw since it connected. */
  saw = new Set<string>();
}

/** Who changed Drive in a step: a computer's name, or the test itself. */
export const ELSEWHERE = 'elsewhere';

export class SyncChecker {
  private readonly computers = new Map<string, ComputerModel>();
  private readonly versionsSeen = new Map<string, number>();
  /** Drive files and notebook ids whose files may be in the Drive trash. */
  private readonly trashAllowedFiles = new Set<string>();
  private readonly trashAllowedIds = new Set<string>();
  readonly violations: string[] = [];
  /**
   * Every version held so far, by its tokens; and the token sets of the
   * notebooks deleted for good.
   */
  private readonly held = new Map<string, { tokens: Set<string>; where: string; step: number }>();
  private readonly deleted: Set<string>[] = [];
  private readonly lastSnapshots = new Map<string, LocalSnapshot>();
  private lastDrive: DriveEntry[] = [];
  arrivals = 0;
  copies = 0;
  step = 0;

  /**
   * `writerOf` names the computer holding a refresh token, if any: a timed
   * run of one computer may upload while the test drives another.
   */
  constructor(
    names: string[],
    private readonly writerOf: (refresh: string) => string | undefined = () => undefined,
  ) {
    for (const name of names) this.computers.set(name, new ComputerModel());
  }

  private computer(name: string): ComputerModel {
    return this.computers.get(name)!;
  }

  private readonly reported = new Set<string>();

  /** Each fault once, at the step it was first seen. */
  private fail(text: string) {
    if (this.reported.has(text)) return;
    this.reported.add(text);
    this.violations.push(`step ${this.step}: ${text}`);
  }

  setConnected(name: string, connected: boolean) {
    const model = this.computer(name);
    model.connected = connected;
    // A Disconnect forgets what this computer saw: Drive owes it nothing from
    // before, and it may bring in again what it brought in before.
    if (!connected) {
      model.owed = [];
      model.used.clear();
      model.saw.clear();
    }
  }

  /**
   * The test changed these notebooks on `name` (absent from the snapshot:
   * deleted for good); everything else must be as before.
   */
  afterLocalChange(name: string, snapshot: LocalSnapshot, touched: string[], drive: DriveEntry[]) {
    const model = this.computer(name);
    for (const id of touched) {
      const notebook = snapshot.notebooks.find((nb) => nb.id === id);
      if (notebook) model.expected.set(id, expectedOf(notebook));
      else model.expected.delete(id);
    }
    this.compareLocal(name, snapshot, drive);
  }

  /**
   * A notebook deleted for good with the delete-from-Drive preference on:
   * its Drive files may go to the Drive trash.
   */
  allowDriveTrash(id: string, snapshot: LocalSnapshot, drive: DriveEntry[]) {
    this.trashAllowedIds.add(id);
    const alias = snapshot.alias[id];
    if (alias) this.trashAllowedIds.add(alias);
    if (snapshot.files[id]) this.trashAllowedFiles.add(snapshot.files[id]);
    for (const entry of drive) if (entry.nbId === id) this.trashAllowedFiles.add(entry.id);
  }

  /**
   * The user deleted this notebook for good: the changes it held are gone
   * by the user's wish, here and for every other computer.
   */
  deletedForGood(notebook: LocalNotebook) {
    const held = contentTokens(notebook.pages);
    this.deleted.push(held);
    for (const model of this.computers.values()) model.owed = model.owed.filter((owed) => !holdsAll(held, owed.tokens));
  }

  /** The test moved a Drive file to the trash as another computer would. */
  trashedElsewhere(fileId: string) {
    this.trashAllowedFiles.add(fileId);
  }

  private hold(tokens: Set<string>, where: string) {
    if (!tokens.size) return;
    const key = [...tokens].sort().join(' ');
    if (!this.held.has(key)) this.held.set(key, { tokens, where, step: this.step });
  }

  /** Each version held so far is still somewhere. */
  private checkEveryVersionKept() {
    const present: Set<string>[] = [];
    for (const snapshot of this.lastSnapshots.values()) {
      for (const notebook of snapshot.notebooks) present.push(contentTokens(notebook.pages));
    }
    for (const entry of this.lastDrive) {
      const allowed = this.trashAllowedFiles.has(entry.id) || this.trashAllowedIds.has(entry.nbId);
      if (!entry.trashed || allowed) present.push(latest(entry)?.tokens ?? new Set<string>());
    }
    for (const version of this.held.values()) {
      const within = (sets: Set<string>[]) => sets.some((set) => holdsAll(set, version.tokens));
      if (within(present) || within(this.deleted)) continue;
      this.fail(
        `a version held at step ${version.step} by ${version.where} (${[...version.tokens].join(' ')}) ` +
          'is in no notebook and no current Drive file',
      );
    }
  }

  /**
   * Drive versions that appeared since the last look: owed to every
   * connected computer but their writer (the uploader when known, else
   * `writer`).
   */
  noteDriveWrites(writer: string, drive: DriveEntry[]) {
    for (const entry of drive) {
      const before = this.versionsSeen.get(entry.id) ?? 0;
      for (let index = before; index < entry.versions.length; index++) {
        const version = entry.versions[index];
        this.hold(version.tokens, `Drive file ${entry.id}`);
        const by = (version.writer && this.writerOf(version.writer)) || writer;
        for (const [name, model] of this.computers) {
          if (name === by) model.used.add(`${entry.id}#${index}`);
          // A change to a file this computer has not seen since it connected
          // is owed only as a new file: without a record of the file, its
          // stamp against the notebook's decides, and a newer notebook here
          // replaces it.
          else if (model.connected && version.key !== null && (index === 0 || model.saw.has(entry.id))) {
            model.owed.push({ tokens: version.tokens, fileId: entry.id, step: this.step });
          }
        }
      }
      this.versionsSeen.set(entry.id, entry.versions.length);
    }
    this.lastDrive = drive;
  }

  /** After a sync run (completed or not) on `name`. */
  afterRun(name: string, completed: boolean, snapshots: Map<string, LocalSnapshot>, drive: DriveEntry[]) {
    this.noteDriveWrites(name, drive);
    const own = snapshots.get(name)!;
    this.compareLocal(name, own, drive);
    if (completed) {
      this.checkOwed(name, snapshots, drive);
      for (const entry of drive) this.computer(name).saw.add(entry.id);
    }
    for (const [other, snapshot] of snapshots) if (other !== name) this.lastSnapshots.set(other, snapshot);
    // Here every computer and Drive were just read: nothing else the app
    // does between the test's steps (a timed run) can lose a version unseen.
    this.checkEveryVersionKept();
    this.checkOneFileEach(drive);
  }

  // A notebook that appears outside the test's own steps came from a run
  // (the app's timer may start one at any time): it is checked as an arrival.
  private compareLocal(name: string, snapshot: LocalSnapshot, drive: DriveEntry[]) {
    const model = this.computer(name);
    this.lastSnapshots.set(name, snapshot);
    for (const notebook of snapshot.notebooks) this.hold(contentTokens(notebook.pages), name);
    const present = new Map(snapshot.notebooks.map((nb) => [nb.id, nb]));
    for (const [id, expected] of model.expected) {
      const notebook = present.get(id);
      if (!notebook) {
        this.fail(`${name} lost notebook ${id} "${expected.title}"`);
        model.expected.delete(id);
        continue;
      }
      const actual = expectedOf(notebook);
      for (const field of ['title', 'trashed', 'key'] as const) {
        if (actual[field] !== expected[field]) {
          const change = `${String(expected[field])} → ${String(actual[field])}`;
          this.fail(`${name}: notebook ${id} changed its ${field}: ${change}`);
        }
      }
      model.expected.set(id, actual);
    }
    for (const notebook of snapshot.notebooks) {
      if (model.expected.has(notebook.id)) continue;
      this.arrive(name, notebook, drive);
      model.expected.set(notebook.id, expectedOf(notebook));
    }
  }

  /**
   * A notebook a run added: it must come from a Drive version this computer
   * has not brought in before.
   */
  private arrive(name: string, notebook: LocalNotebook, drive: DriveEntry[]) {
    const model = this.computer(name);
    const key = contentKey(notebook.pages);
    this.arrivals += 1;
    if (!drive.some((entry) => entry.nbId === notebook.id)) this.copies += 1;
    const sources = drive.flatMap((entry) =>
      entry.versions.flatMap((version, index) => (version.key === key ? [`${entry.id}#${index}`] : [])),
    );
    const fresh = sources.find((source) => !model.used.has(source));
    if (fresh) {
      model.used.add(fresh);
      return;
    }
    this.fail(
      sources.length
        ? `${name} brought in a Drive version twice: "${notebook.title}" from ${sources.join(', ')}`
        : `${name}: notebook "${notebook.title}" arrived with content found in no Drive version`,
    );
  }

  private checkOwed(name: string, snapshots: Map<string, LocalSnapshot>, drive: DriveEntry[]) {
    const model = this.computer(name);
    const tokensOf = (notebooks: LocalNotebook[]) => notebooks.map((nb) => contentTokens(nb.pages));
    const here = tokensOf(snapshots.get(name)!.notebooks);
    const elsewhere = [...snapshots].filter(([other]) => other !== name).flatMap(([, s]) => tokensOf(s.notebooks));
    const inDrive = drive.filter((entry) => !entry.trashed).map((entry) => latest(entry)?.tokens ?? new Set<string>());
    const inAllowedTrash = drive
      .filter(
        (entry) => entry.trashed && (this.trashAllowedFiles.has(entry.id) || this.trashAllowedIds.has(entry.nbId)),
      )
      .map((entry) => latest(entry)?.tokens ?? new Set<string>());
    const kept: Owed[] = [];
    for (const owed of model.owed) {
      const within = (sets: Set<string>[]) => sets.some((set) => holdsAll(set, owed.tokens));
      if (within(here)) continue;
      if (within(inDrive) || within(elsewhere) || within(inAllowedTrash)) {
        kept.push(owed);
        continue;
      }
      this.fail(
        `${name}: a change made elsewhere at step ${owed.step} to Drive file ${owed.fileId} ` +
          `(${[...owed.tokens].join(' ')}) is neither here nor in Drive`,
      );
    }
    model.owed = kept;
  }

  /** After the quiet rounds: every notebook on the shelf of each computer is
   *  backed up: what it holds is in the latest version of some Drive file
   *  not in the trash (a later version there may hold more). */
  checkBackedUp(snapshots: Map<string, LocalSnapshot>, drive: DriveEntry[]) {
    const inDrive = drive.filter((entry) => !entry.trashed).map((entry) => latest(entry)?.tokens ?? new Set<string>());
    for (const [name, snapshot] of snapshots) {
      for (const notebook of snapshot.notebooks) {
        const tokens = contentTokens(notebook.pages);
        if (notebook.trashed || inDrive.some((held) => holdsAll(held, tokens))) continue;
        this.fail(
          `${name}: notebook ${notebook.id} "${notebook.title}" (${[...tokens].join(' ')}) is not backed up in Drive`,
        );
      }
    }
  }

  checkOneFileEach(drive: DriveEntry[]) {
    const byNotebook = new Map<string, string[]>();
    for (const entry of drive) {
      if (entry.trashed || !entry.nbId) continue;
      byNotebook.set(entry.nbId, [...(byNotebook.get(entry.nbId) ?? []), entry.id]);
    }
    for (const [nbId, files] of byNotebook) {
      if (files.length > 1) this.fail(`notebook ${nbId} has ${files.length} Drive files: ${files.join(', ')}`);
    }
  }
}

function expectedOf(notebook: LocalNotebook): Expected {
  return { title: notebook.title, trashed: notebook.trashed, key: contentKey(notebook.pages) };
}

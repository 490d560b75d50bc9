// A stand-in for the desktop host's notebook file commands: folders held in
// memory, answering with the same results and error texts as the real
// commands, files stamped with the (fake) clock's whole second.

import type { InvokeOptions, RawBody } from '../platform/host';

interface FakeFile {
  bytes: Uint8Array;
  second: number;
}

type Failure = (command: string, args: Record<string, unknown> | Uint8Array) => string | undefined;
/** Picks a command by its name and the file it names, if any. */
type Kill = (command: string, name: string | undefined) => boolean;

const FOLDER_ERROR = 'The notebooks folder is missing or cannot be reached.';

function isValidDiaryName(name: string): boolean {
  const bytes = new TextEncoder().encode(name).length;
  return (
    bytes >= 1 &&
    bytes <= 220 &&
    !/[/\\\u0000]/.test(name) &&
    !name.includes('..') &&
    name.toLowerCase().endsWith('.diary')
  );
}

export class FakeFolderHost {
  readonly folders = new Map<string, Map<string, FakeFile>>();
  /** Every command run, in order, as "name" or "name:file". */
  readonly calls: string[] = [];
  private failures: Failure[] = [];
  private gate: Promise<void> | null = null;
  private killer: { at: Kill; perform: boolean; killed: () => void } | null = null;
  /** What the folder dialog answers next. */
  dialogAnswer: string | null = null;
  revealed: string[] = [];

  reset(): void {
    this.folders.clear();
    this.calls.length = 0;
    this.failures = [];
    this.gate = null;
    this.killer = null;
    this.dialogAnswer = null;
    this.revealed = [];
  }

  addFolder(dir: string): void {
    this.folders.set(dir, new Map());
  }

  removeFolder(dir: string): void {
    this.folders.delete(dir);
  }

  putFile(dir: string, name: string, text: string, second = Math.floor(Date.now() / 1000)): void {
    this.folder(dir)!.set(name, { bytes: new TextEncoder().encode(text), second });
  }

  deleteFile(dir: string, name: string): void {
    this.folder(dir)!.delete(name);
  }

  names(dir: string): string[] {
    return [...this.folder(dir)!.keys()].sort();
  }

  text(dir: string, name: string): string {
    return new TextDecoder().decode(this.folder(dir)!.get(name)!.bytes);
  }

  count(command: string): number {
    return this.calls.filter((call) => call === command || call.startsWith(`${command}:`)).length;
  }

  /** Makes commands fail while `failure` answers a text for them. */
  failWhen(failure: Failure): void {
    this.failures.push(failure);
  }

  /** Holds every command until the returned function is called. */
  hold(): () => void {
    let open = () => undefined as void;
    this.gate = new Promise<void>((resolve) => (open = resolve));
    return () => {
      this.gate = null;
      open();
    };
  }

  /**
   * The host stops at the first command that `at` picks, as a killed one
   * would: it carries the command out (with `perform` false, not) and never
   * answers. Later commands are answered as usual, as by the next start's
   * host. Settles once the command has come.
   */
  killAt(at: Kill, perform = true): Promise<void> {
    return new Promise((killed) => {
      this.killer = { at, perform, killed };
    });
  }

  private folder(dir: string): Map<string, FakeFile> | undefined {
    return this.folders.get(dir);
  }

  invoke = async (
    command: string,
    given: Record<string, unknown> | RawBody = {},
    options?: InvokeOptions,
  ): Promise<unknown> => {
    // A body in pieces arrives as one, as the host joins it.
    const args = Array.isArray(given)
      ? new Uint8Array(Buffer.concat(given as readonly Uint8Array[]))
      : (given as Record<string, unknown> | Uint8Array);
    if (this.gate) await this.gate;
    const named = args instanceof Uint8Array ? {} : args;
    const name = typeof named.name === 'string' ? named.name : undefined;
    this.calls.push(name ? `${command}:${name}` : command);
    for (const failure of this.failures) {
      const text = failure(command, args);
      if (text !== undefined) throw text;
    }
    const killer = this.killer;
    if (killer?.at(command, name ?? options?.headers?.['x-path']?.split('/').pop())) {
      this.killer = null;
      if (killer.perform) await this.run(command, args, options).catch(() => undefined);
      killer.killed();
      return new Promise(() => undefined);
    }
    return this.run(command, args, options);
  };

  private run = async (
    command: string,
    args: Record<string, unknown> | Uint8Array,
    options?: InvokeOptions,
  ): Promise<unknown> => {
    const named = args instanceof Uint8Array ? {} : args;
    const name = typeof named.name === 'string' ? named.name : undefined;
    const folder = typeof named.dir === 'string' ? this.folder(named.dir) : undefined;
    switch (command) {
      case 'list_diaries':
        if (!folder) throw FOLDER_ERROR;
        return [...folder].filter(([file]) => isValidDiaryName(file)).map(([file, { second }]) => [file, second]);
      case 'read_diary': {
        if (!name || !isValidDiaryName(name)) throw 'Invalid file name';
        if (!folder) throw FOLDER_ERROR;
        const file = folder.get(name);
        if (!file) throw `Could not read ${name}: No such file or directory (os error 2)`;
        try {
          return new TextDecoder('utf-8', { fatal: true }).decode(file.bytes);
        } catch {
          throw `Could not read ${name}: stream did not contain valid UTF-8`;
        }
      }
      case 'remove_diary':
        if (!name || !isValidDiaryName(name)) throw 'Invalid file name';
        if (!folder) throw FOLDER_ERROR;
        folder.delete(name);
        return null;
      case 'write_file_at': {
        const path = options?.headers?.['x-path'];
        if (path === undefined) throw 'Missing file path';
        if (!/\.(diary|pdf)$/i.test(path)) throw 'Only .diary and .pdf files can be written.';
        if (!(args instanceof Uint8Array)) throw 'Expected raw file bytes';
        const slash = path.lastIndexOf('/');
        const target = this.folder(path.slice(0, slash));
        if (!target) throw `Could not write ${path}: No such file or directory (os error 2)`;
        target.set(path.slice(slash + 1), { bytes: args.slice(), second: Math.floor(Date.now() / 1000) });
        return null;
      }
      case 'folder_bookmark_create':
        return '';
      case 'folder_bookmark_open':
        return null;
      default:
        throw `Command ${command} not found`;
    }
  };
}

/** The one fake host of a test file; `vi.mock` the host modules onto it. */
export const fakeHost = new FakeFolderHost();

/** `platform/host` as the desktop host would give it, answering from `fakeHost`. */
export function fakeHostModule() {
  return { isDesktop: true, invoke: fakeHost.invoke, listen: async () => () => undefined };
}

/**
 * `platform/shellServices`: the folder dialog answers `dialogAnswer`; reveal
 * fails for a folder that is gone.
 */
export function fakeShellServicesModule() {
  return {
    openDialog: async () => fakeHost.dialogAnswer,
    revealItem: async (path: string) => {
      if (!fakeHost.folders.has(path)) throw new Error('gone');
      fakeHost.revealed.push(path);
    },
  };
}

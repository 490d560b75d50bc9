// The page's typed map of the bridge. The names come from config/bridge.json,
// the one list the host's constants are written from too; this file adds what
// only the page's types can say: each command's arguments and answer. A name
// renamed or dropped there no longer builds here, nor where it is called.
import type bridgeNames from '../../config/bridge.json';

type Names = typeof bridgeNames;

/** Every host command, test builds' own included. */
export type CommandName = keyof Names['commands'] | keyof Names['testCommands'];
/** Every shell service the host grants. */
export type ShellServiceName = keyof Names['services'];
/** Every event the host emits to the page. */
export type HostEventName = keyof Names['events'];

/** What one command takes and answers. `args` is a byte array (or byte arrays
 * that go as one body) for a command that takes a raw body, `undefined` for
 * one that takes nothing; `headers` are the headers it requires. */
interface Signature {
  args: Record<string, unknown> | Uint8Array | readonly Uint8Array[] | undefined;
  answer: unknown;
  headers?: Record<string, string>;
}

/** Holds exactly the listed names: none missing, none more. */
type ExactlyFor<Name extends PropertyKey, T extends Record<Name, Signature> & Record<Exclude<keyof T, Name>, never>> = T;

/** Each command's arguments and answer, as the host's handlers read and give them. */
export type HostCommands = ExactlyFor<
  CommandName,
  {
    read_diary: { args: { dir: string; name: string }; answer: string };
    /** File names with their modification times in whole seconds. */
    list_diaries: { args: { dir: string }; answer: [string, number][] };
    remove_diary: { args: { dir: string; name: string }; answer: null };
    write_file_at: { args: Uint8Array | readonly Uint8Array[]; answer: null; headers: { 'x-path': string } };
    /** The bookmark's data; empty where the platform needs none. */
    folder_bookmark_create: { args: { path: string }; answer: string };
    folder_bookmark_open: {
      args: { bookmark: string };
      answer: { path: string; refreshedBookmark: string | null } | null;
    };
    /** The launcher's path. */
    create_shortcut: { args: { id: string; title: string }; answer: string };
    /** The listener's port. */
    oauth_listen: { args: undefined; answer: number };
    secret_get: { args: { name: string }; answer: string | null };
    secret_set: { args: { name: string; value: string }; answer: null };
    secret_delete: { args: { name: string }; answer: null };
    /** The backup file's path. */
    write_update_backup: { args: Uint8Array; answer: string; headers: { 'x-stamp': string; 'x-name': string } };
    print_webview: { args: undefined; answer: null };
    test_raw_body: {
      args: Uint8Array;
      answer: { size: number; sha256: string; path: string | null };
      headers?: { 'x-path': string };
    };
  }
>;

export type CommandArgs<Name extends CommandName> = HostCommands[Name]['args'];
export type CommandAnswer<Name extends CommandName> = HostCommands[Name]['answer'];

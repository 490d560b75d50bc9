// The one door to the desktop host. Only this module knows how the page talks
// to it; everything else imports `isDesktop`, `invoke` and `listen` from here.
import type {
  CommandAnswer,
  CommandArgs,
  CommandName,
  HostCommands,
  HostEventName,
  ShellServiceName,
} from './bridgeMap';

/// Headers of raw-byte commands (`x-path`, `x-stamp`, `x-name`), as plain text;
/// they are percent-encoded on the way.
export interface InvokeOptions {
  headers?: Record<string, string>;
}

/// What a host event handler receives.
export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

/// What the host installs on the page before any page script runs. Raw bodies
/// travel as base64 pieces, since typed arrays do not cross the channel.
interface HostTransport {
  invoke(name: string, args: Record<string, unknown>, headers: Record<string, string> | null): Promise<unknown>;
  invokeRaw(name: string, chunks: Iterable<string>, headers: Record<string, string> | null): Promise<unknown>;
  shell(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): UnlistenFn;
}

// Read once at load: the host's transport is in place before this runs.
const transport: HostTransport | undefined = (globalThis as { __folioHost?: HostTransport }).__folioHost;

/// True inside the desktop host; read once at load.
export const isDesktop: boolean = transport !== undefined;

const NOT_DESKTOP = 'The desktop host is not available.';

/// Raw bytes per piece: a multiple of 3, so that each piece is whole base64.
export const RAW_CHUNK_BYTES = 3 * 256 * 1024;

const BASE64_CODES = Uint8Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', (c) =>
  c.charCodeAt(0),
);
const PAD = 61; // "="
const ascii = new TextDecoder();

/// Standard base64 of `bytes`. Written out by hand: btoa needs a binary
/// string first, and building one costs about 200 ms per MiB in the engine.
export function toBase64(bytes: Uint8Array): string {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = BASE64_CODES[n >> 18];
    out[o++] = BASE64_CODES[(n >> 12) & 63];
    out[o++] = BASE64_CODES[(n >> 6) & 63];
    out[o++] = BASE64_CODES[n & 63];
  }
  const rest = bytes.length - i;
  if (rest > 0) {
    const n = (bytes[i] << 16) | (rest === 2 ? bytes[i + 1] << 8 : 0);
    out[o++] = BASE64_CODES[n >> 18];
    out[o++] = BASE64_CODES[(n >> 12) & 63];
    out[o++] = rest === 2 ? BASE64_CODES[(n >> 6) & 63] : PAD;
    out[o++] = PAD;
  }
  return ascii.decode(out);
}

/// A command's raw body: bytes, or bytes in pieces that go as one body.
export type RawBody = Uint8Array | readonly Uint8Array[];

/// Base64 pieces of the body, made one at a time as the transport asks; only
/// the bytes of a piece that spans two parts are copied.
export function* base64Chunks(body: RawBody, chunkBytes = RAW_CHUNK_BYTES): Generator<string> {
  let piece: Uint8Array | null = null;
  let held = 0;
  for (const part of body instanceof Uint8Array ? [body] : body) {
    let at = 0;
    while (at < part.length) {
      if (held === 0 && part.length - at >= chunkBytes) {
        yield toBase64(part.subarray(at, at + chunkBytes));
        at += chunkBytes;
        continue;
      }
      piece ??= new Uint8Array(chunkBytes);
      const take = Math.min(chunkBytes - held, part.length - at);
      piece.set(part.subarray(at, at + take), held);
      held += take;
      at += take;
      if (held === chunkBytes) {
        yield toBase64(piece);
        held = 0;
      }
    }
  }
  if (piece && held > 0) yield toBase64(piece.subarray(0, held));
}

/// Header names in lower case, values percent-encoded as URI components.
export function encodeHeaders(headers: Record<string, string> | undefined): Record<string, string> | null {
  if (!headers) return null;
  return Object.fromEntries(
    Object.entries(headers).map(([name, value]) => [name.toLowerCase(), encodeURIComponent(value)]),
  );
}

/** The arguments after a command's name: its arguments (none, a byte array or
 * named values), then the options, required where the command needs headers. */
export type InvokeParams<Name extends CommandName> = HostCommands[Name] extends { headers: infer Headers }
  ? [args: CommandArgs<Name>, options: { headers: Headers }]
  : CommandArgs<Name> extends undefined
    ? [args?: Record<string, never>, options?: InvokeOptions]
    : [args: CommandArgs<Name>, options?: InvokeOptions];

/// Runs a host command: resolves with its parsed JSON result, rejects with its
/// plain error text. Bytes, whole or in pieces, are sent as the command's raw
/// body.
export function invoke<Name extends CommandName>(name: Name, ...params: InvokeParams<Name>): Promise<CommandAnswer<Name>> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  const [args = {}, options] = params as [Record<string, unknown> | RawBody | undefined, InvokeOptions | undefined];
  const headers = encodeHeaders(options?.headers);
  const answer =
    args instanceof Uint8Array || Array.isArray(args)
      ? transport.invokeRaw(name, base64Chunks(args as RawBody), headers)
      : transport.invoke(name, args as Record<string, unknown>, headers);
  return answer as Promise<CommandAnswer<Name>>;
}

let nextListener = 1;

/// Listens to a host event. Register before the action that makes the host
/// emit: an event with no listener is lost.
export function listen<T = unknown>(event: HostEventName, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  if (!transport) return Promise.resolve(() => undefined);
  const id = nextListener++;
  return Promise.resolve(transport.listen(event, (payload) => handler({ event, id, payload: payload as T })));
}

/// A shell service (dialogs, opener, window, deep links) by its name; only
/// shellServices.ts calls this.
export function callShell<T = unknown>(name: ShellServiceName, args: Record<string, unknown> = {}): Promise<T> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  return transport.shell(name, args) as Promise<T>;
}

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

/**
 * Headers of raw-byte commands (`x-path`, `x-stamp`, `x-name`), as plain text;
 * they are percent-encoded on the way.
 */
export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** What a host event handler receives. */
export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

/** The transport's end of a raw body on its way to the host. */
interface TransportBody {
  /** Resolves once the host has taken the piece. */
  append(base64: string): Promise<void>;
  invoke(name: string, headers: Record<string, string> | null): Promise<unknown>;
  discard(): void;
}

/**
 * What the host installs on the page before any page script runs. Raw bodies
 * travel as base64 pieces, since typed arrays do not cross the channel.
 */
interface HostTransport {
  invoke(name: string, args: Record<string, unknown>, headers: Record<string, string> | null): Promise<unknown>;
  /** A raw body sent ahead of its command, one base64 piece at a time. */
  openBody(): TransportBody;
  shell(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): UnlistenFn;
}

// Read once at load: the host's transport is in place before this runs.
const transport: HostTransport | undefined = (globalThis as { __folioHost?: HostTransport }).__folioHost;

/** True inside the desktop host; read once at load. */
export const isDesktop: boolean = transport !== undefined;

const NOT_DESKTOP = 'The desktop host is not available.';

/** Raw bytes per piece: a multiple of 3, so that each piece is whole base64. */
export const RAW_CHUNK_BYTES = 3 * 256 * 1024;

const BASE64_CODES = Uint8Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/', (c) =>
  c.charCodeAt(0),
);
const PAD = 61; // "="
const ascii = new TextDecoder();

/**
 * Standard base64 of `bytes`. Written out by hand: btoa needs a binary
 * string first, and building one costs about 200 ms per MiB in the engine.
 */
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

/** A command's raw body: bytes, or bytes in pieces that go as one body. */
export type RawBody = Uint8Array | readonly Uint8Array[];

/**
 * Cuts bytes that come in parts into whole base64 pieces of `chunkBytes`
 * bytes each (the last one shorter): only the bytes of a piece that spans
 * two parts are copied.
 */
class Base64Pieces {
  private piece: Uint8Array | null = null;
  private held = 0;

  constructor(private readonly chunkBytes: number) {}

  *push(part: Uint8Array): Generator<string> {
    const { chunkBytes } = this;
    let at = 0;
    while (at < part.length) {
      if (this.held === 0 && part.length - at >= chunkBytes) {
        yield toBase64(part.subarray(at, at + chunkBytes));
        at += chunkBytes;
        continue;
      }
      this.piece ??= new Uint8Array(chunkBytes);
      const take = Math.min(chunkBytes - this.held, part.length - at);
      this.piece.set(part.subarray(at, at + take), this.held);
      this.held += take;
      at += take;
      if (this.held === chunkBytes) {
        yield toBase64(this.piece);
        this.held = 0;
      }
    }
  }

  *end(): Generator<string> {
    if (this.piece && this.held > 0) yield toBase64(this.piece.subarray(0, this.held));
    this.held = 0;
  }
}

/**
 * Base64 pieces of the body, made one at a time as the transport asks; only
 * the bytes of a piece that spans two parts are copied.
 */
export function* base64Chunks(body: RawBody, chunkBytes = RAW_CHUNK_BYTES): Generator<string> {
  const pieces = new Base64Pieces(chunkBytes);
  for (const part of body instanceof Uint8Array ? [body] : body) yield* pieces.push(part);
  yield* pieces.end();
}

/**
 * A raw body handed to the host as it is made, for a command named once the
 * body is whole: the page holds none of it meanwhile. Each piece goes once
 * the host has taken the one before.
 */
export interface HostBody {
  /** Sends these bytes after those sent before. */
  append(body: RawBody): Promise<void>;
  /** Runs the command with the body sent so far; the body is then used up. */
  invoke<Name extends CommandName>(name: Name, options: InvokeOptions): Promise<CommandAnswer<Name>>;
  /** Forgets the body: its command will not come. */
  discard(): void;
}

/** A body to hand to the host piece by piece; rejects outside the desktop host. */
export function openHostBody(chunkBytes = RAW_CHUNK_BYTES): HostBody {
  if (!transport) throw NOT_DESKTOP;
  const body = transport.openBody();
  const pieces = new Base64Pieces(chunkBytes);
  let sending = Promise.resolve();
  const send = async (texts: Iterable<string>) => {
    for (const text of texts) await body.append(text);
  };
  return {
    append(bytes) {
      const parts = bytes instanceof Uint8Array ? [bytes] : bytes;
      sending = sending.then(async () => {
        for (const part of parts) await send(pieces.push(part));
      });
      return sending;
    },
    async invoke(name, options) {
      await (sending = sending.then(() => send(pieces.end())));
      return body.invoke(name, encodeHeaders(options.headers)) as Promise<CommandAnswer<typeof name>>;
    },
    discard() {
      void sending.finally(() => body.discard());
    },
  };
}

/** Header names in lower case, values percent-encoded as URI components. */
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

/**
 * Runs a host command: resolves with its parsed JSON result, rejects with its
 * plain error text. Bytes, whole or in pieces, are sent as the command's raw
 * body.
 */
export function invoke<Name extends CommandName>(name: Name, ...params: InvokeParams<Name>): Promise<CommandAnswer<Name>> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  const [args = {}, options] = params as [Record<string, unknown> | RawBody | undefined, InvokeOptions | undefined];
  const headers = encodeHeaders(options?.headers);
  if (args instanceof Uint8Array || Array.isArray(args)) {
    const body = openHostBody();
    return body.append(args as RawBody).then(() => body.invoke(name, options ?? {}));
  }
  return transport.invoke(name, args as Record<string, unknown>, headers) as Promise<CommandAnswer<Name>>;
}

let nextListener = 1;

/**
 * Listens to a host event. Register before the action that makes the host
 * emit: an event with no listener is lost.
 */
export function listen<T = unknown>(event: HostEventName, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  if (!transport) return Promise.resolve(() => undefined);
  const id = nextListener++;
  return Promise.resolve(transport.listen(event, (payload) => handler({ event, id, payload: payload as T })));
}

/**
 * A shell service (dialogs, opener, window, deep links) by its name; only
 * shellServices.ts calls this.
 */
export function callShell<T = unknown>(name: ShellServiceName, args: Record<string, unknown> = {}): Promise<T> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  return transport.shell(name, args) as Promise<T>;
}

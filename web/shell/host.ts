// The one door to the desktop host. Only this module knows how the page talks
// to it; everything else imports `isDesktop`, `invoke` and `listen` from here.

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

/// Base64 pieces of `bytes`, made one at a time as the transport asks.
export function* base64Chunks(bytes: Uint8Array, chunkBytes = RAW_CHUNK_BYTES): Generator<string> {
  for (let start = 0; start < bytes.length; start += chunkBytes) {
    const piece = bytes.subarray(start, start + chunkBytes);
    let binary = '';
    // fromCharCode takes its arguments on the stack: feed it in slices.
    for (let i = 0; i < piece.length; i += 0x8000) {
      binary += String.fromCharCode(...piece.subarray(i, i + 0x8000));
    }
    yield btoa(binary);
  }
}

/// Header names in lower case, values percent-encoded as URI components.
export function encodeHeaders(headers: Record<string, string> | undefined): Record<string, string> | null {
  if (!headers) return null;
  return Object.fromEntries(
    Object.entries(headers).map(([name, value]) => [name.toLowerCase(), encodeURIComponent(value)]),
  );
}

/// Runs a host command: resolves with its parsed JSON result, rejects with its
/// plain error text. A byte array is sent as the command's raw body.
export function invoke<T = unknown>(
  name: string,
  args: Record<string, unknown> | Uint8Array = {},
  options?: InvokeOptions,
): Promise<T> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  const headers = encodeHeaders(options?.headers);
  const answer =
    args instanceof Uint8Array
      ? transport.invokeRaw(name, base64Chunks(args), headers)
      : transport.invoke(name, args, headers);
  return answer as Promise<T>;
}

let nextListener = 1;

/// Listens to a host event. Register before the action that makes the host
/// emit: an event with no listener is lost.
export function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  if (!transport) return Promise.resolve(() => undefined);
  const id = nextListener++;
  return Promise.resolve(transport.listen(event, (payload) => handler({ event, id, payload: payload as T })));
}

/// A shell service (dialogs, opener, window, deep links) by its name; only
/// web/shell/shellServices.ts calls this.
export function callShell<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!transport) return Promise.reject(NOT_DESKTOP);
  return transport.shell(name, args) as Promise<T>;
}

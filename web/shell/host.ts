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

interface HostTransport {
  invoke(name: string, args: Record<string, unknown> | Uint8Array, options?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent<unknown>) => void): Promise<UnlistenFn>;
}

// The desktop host installs its transport before any page script runs.
const transport: HostTransport | undefined = (globalThis as { __folioHost?: HostTransport }).__folioHost;

/// True inside the desktop host; read once at load.
export const isDesktop: boolean = transport !== undefined;

/// Runs a host command: resolves with its parsed JSON result, rejects with its
/// plain error text.
export function invoke<T = unknown>(
  name: string,
  args: Record<string, unknown> | Uint8Array = {},
  options?: InvokeOptions,
): Promise<T> {
  if (!transport) return Promise.reject('The desktop host is not available.');
  return transport.invoke(name, args, options) as Promise<T>;
}

/// Listens to a host event. Register before the action that makes the host
/// emit: an event with no listener is lost.
export function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  if (!transport) return Promise.resolve(() => undefined);
  return transport.listen(event, handler as (event: HostEvent<unknown>) => void);
}

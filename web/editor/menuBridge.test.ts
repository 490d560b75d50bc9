import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Handler = () => void;
const host = vi.hoisted(() => ({
  isDesktop: true,
  handlers: new Map<string, Handler>(),
  unlistened: [] as string[],
  pending: [] as (() => void)[],
  holdListen: false,
}));

vi.mock('../platform/appInfo', () => ({
  get isDesktopApp() {
    return host.isDesktop;
  },
}));

vi.mock('../platform/host', () => ({
  listen: (event: string, handler: Handler) =>
    new Promise((resolve) => {
      const settle = () => {
        host.handlers.set(event, handler);
        resolve(() => host.unlistened.push(event));
      };
      if (host.holdListen) host.pending.push(settle);
      else settle();
    }),
}));

const { bridgeMenuUndoRedo, MENU_UNDO_REDO_EVENT } = await import('./menuBridge');

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('bridgeMenuUndoRedo', () => {
  let execCommand: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    host.isDesktop = true;
    host.handlers.clear();
    host.unlistened = [];
    host.pending = [];
    host.holdListen = false;
    execCommand = vi.fn(() => true);
    (document as unknown as { execCommand: unknown }).execCommand = execCommand;
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['qh-undo', 'undo'],
    ['qh-redo', 'redo'],
  ])('re-dispatches %s as a cancelable request; a taker stops the engine’s own %s', async (hostEvent, kind) => {
    const cleanup = bridgeMenuUndoRedo();
    await flush();
    const seen: string[] = [];
    const take = (e: Event) => {
      seen.push((e as CustomEvent<string>).detail);
      e.preventDefault();
    };
    window.addEventListener(MENU_UNDO_REDO_EVENT, take);
    host.handlers.get(hostEvent)!();
    window.removeEventListener(MENU_UNDO_REDO_EVENT, take);
    expect(seen).toEqual([kind]);
    expect(execCommand).not.toHaveBeenCalled();

    host.handlers.get(hostEvent)!();
    expect(execCommand).toHaveBeenCalledWith(kind);
    cleanup();
    expect(host.unlistened.sort()).toEqual(['qh-redo', 'qh-undo']);
  });

  it('registers nothing outside the desktop host', async () => {
    host.isDesktop = false;
    const cleanup = bridgeMenuUndoRedo();
    await flush();
    cleanup();
    expect(host.handlers.size).toBe(0);
  });

  it('unlistens listeners that arrive after the clean-up ran', async () => {
    host.holdListen = true;
    const cleanup = bridgeMenuUndoRedo();
    cleanup();
    for (const settle of host.pending) settle();
    await flush();
    expect(host.unlistened.sort()).toEqual(['qh-redo', 'qh-undo']);
  });
});

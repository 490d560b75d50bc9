// The desktop shell's own services (dialogs, opener, restart, full screen,
// deep links, the close protocol), with what each does in a plain browser.
import { callShell, isDesktop, listen } from './host';
import type { UnlistenFn } from './host';
import { NOTEBOOK_FLUSH_EVENT } from './constants';
import { CLOSE_WAIT_MS, isInOpenerScope, NEW_URL_EVENT, SHELL, UPDATER_EVENT } from './shellConstants';

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The chosen path, or null when cancelled (always null in a browser). */
export function openDialog(options: OpenDialogOptions): Promise<string | null> {
  if (!isDesktop) return Promise.resolve(null);
  return callShell<string | null>(SHELL.openDialog, { ...options });
}

/**
 * The chosen path, or null when cancelled (always null in a browser, where
 * saving is a download).
 */
export function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  if (!isDesktop) return Promise.resolve(null);
  return callShell<string | null>(SHELL.saveDialog, { ...options });
}

/** Whether the opener may take this URL: mailto, tel, http and https only. */
export function isOpenableUrl(url: string): boolean {
  return isInOpenerScope(url);
}

/**
 * Hands a URL to the system's default handler (a new window in a browser);
 * rejects for a URL outside the opener's scope or when it cannot be opened.
 */
export async function openUrl(url: string): Promise<void> {
  if (!isOpenableUrl(url)) throw `Not allowed to open ${url}`;
  if (!isDesktop) {
    // With noopener the browser always answers null, so the answer cannot tell
    // a blocked window from an opened one; treating null as failure made
    // callers open the page a second time.
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  await callShell(SHELL.openUrl, { url });
}

/** Shows a file or folder selected in the file manager; never opens it. */
export async function revealItem(path: string): Promise<void> {
  await callShell(SHELL.revealItem, { path });
}

/**
 * Ends the process and starts it again, after the page has written its
 * pending saves; in a browser the page reloads.
 */
export async function restart(): Promise<void> {
  if (!isDesktop) {
    location.reload();
    return;
  }
  await callShell(SHELL.restart);
}

export async function isFullScreen(): Promise<boolean> {
  if (!isDesktop) return document.fullscreenElement !== null;
  return callShell<boolean>(SHELL.isFullScreen);
}

export async function setFullScreen(on: boolean): Promise<void> {
  if (!isDesktop) {
    if (on && !document.fullscreenElement) await document.documentElement.requestFullscreen();
    else if (!on && document.fullscreenElement) await document.exitFullscreen();
    return;
  }
  await callShell(SHELL.setFullScreen, { fullscreen: on });
}

/**
 * The start-up links (or those of the latest second launch); null when
 * there are none and always in a browser.
 */
export function getCurrentDeepLinks(): Promise<string[] | null> {
  if (!isDesktop) return Promise.resolve(null);
  return callShell<string[] | null>(SHELL.currentDeepLinks);
}

/** Each second launch with a deep link calls `handler` with its URLs. */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(NEW_URL_EVENT, (event) => handler(event.payload));
}

let closeHandler: (() => Promise<void>) | null = null;
let flushListening = false;

function answerFlush(): void {
  const handler = closeHandler;
  // The host closes after its own wait when the answer does not reach it.
  const done = () => void callShell(SHELL.closeReady).catch(() => undefined);
  if (!handler) {
    done();
    return;
  }
  // The host stops waiting on its own after about 2 s; the page does too, so
  // that a handler that never settles still lets the window close.
  const timer = new Promise<void>((resolve) => setTimeout(resolve, CLOSE_WAIT_MS));
  // Saves that fail are shown by whoever started them.
  void Promise.race([handler().catch(() => undefined), timer]).then(done);
}

/**
 * Registers what must run before the window closes or the app restarts
 * (writing pending saves). The host waits for its promise to settle, at most
 * about 2 s; with no handler it closes at once. Does nothing in a browser.
 */
export function setCloseHandler(handler: (() => Promise<void>) | null): void {
  closeHandler = handler;
  if (!isDesktop) return;
  if (!flushListening) {
    flushListening = true;
    void listen(NOTEBOOK_FLUSH_EVENT, answerFlush);
  }
  // Without the guard the host closes at once, as it does for a page without saves.
  void callShell(SHELL.closeGuard, { on: handler !== null }).catch(() => undefined);
}

/** What the host's updater found: a version newer than the running one. */
export interface UpdateInfo {
  version: string;
  notes: string;
  date: string | null;
  /** The update manifest as the server sent it. */
  rawJson: Record<string, unknown>;
  /** Names the update for downloadAndInstallUpdate; the page never sees its address. */
  handle: number;
}

export type UpdateDownloadEvent =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

/** Asks the update server; null when it offers nothing newer. */
export function checkUpdate(): Promise<UpdateInfo | null> {
  return callShell<UpdateInfo | null>(SHELL.updaterCheck);
}

/**
 * Downloads the update of `handle` and checks its signature without
 * installing it; resolves once the file is known to be the signed one (a
 * later downloadAndInstallUpdate of it then only installs it).
 */
export function verifyUpdate(handle: number): Promise<void> {
  return callShell<void>(SHELL.updaterDownloadAndVerify, { handle });
}

/**
 * Stops the download under way, removing what it fetched; true when there
 * was one to stop (its downloadAndInstallUpdate then rejects).
 */
export function cancelUpdateDownload(): Promise<boolean> {
  return callShell<boolean>(SHELL.updaterCancel);
}

let nextDownloadId = 1;

/**
 * Downloads, verifies and puts in place the update of `handle`, reporting
 * its events; resolves once installed (the program then needs a restart).
 */
export async function downloadAndInstallUpdate(
  handle: number,
  onEvent: (event: UpdateDownloadEvent) => void,
): Promise<void> {
  const id = nextDownloadId++;
  // Listening before the call: an event without a listener is lost.
  const unlisten = await listen<UpdateDownloadEvent & { id: number }>(UPDATER_EVENT, ({ payload }) => {
    if (payload.id === id) onEvent(payload);
  });
  try {
    await callShell(SHELL.updaterDownloadAndInstall, { handle, id });
  } finally {
    unlisten();
  }
}

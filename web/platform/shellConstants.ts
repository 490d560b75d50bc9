// Fixed names and numbers of the host bridge's shell services. The names are
// checked against the bridge's one list (see bridgeMap.ts).
import { openerScope } from '../../config/bridge.json';
import type { HostEventName, ShellServiceName } from './bridgeMap';

/** Shell services by name; the host grants exactly these. */
export const SHELL = {
  openDialog: 'dialog:open',
  saveDialog: 'dialog:save',
  openUrl: 'opener:open-url',
  revealItem: 'opener:reveal-item',
  restart: 'process:restart',
  isFullScreen: 'window:is-fullscreen',
  setFullScreen: 'window:set-fullscreen',
  currentDeepLinks: 'deep-link:get-current',
  closeGuard: 'window:close-guard',
  closeReady: 'window:close-ready',
  updaterCheck: 'updater:check',
  updaterDownloadAndInstall: 'updater:download-and-install',
  updaterCancel: 'updater:cancel',
  updaterDownloadAndVerify: 'updater:download-and-verify',
} as const satisfies Record<string, ShellServiceName>;

/**
 * The updater's download events (started, progress, finished), each tagged
 * with the id of the call that asked for the download.
 */
export const UPDATER_EVENT = 'updater://download' satisfies HostEventName;

/** The deep-link facility's new-URL event; its payload is a list of URLs. */
export const NEW_URL_EVENT = 'deep-link://new-url' satisfies HostEventName;

/** How long the page lets a close handler run before it lets the window go. */
export const CLOSE_WAIT_MS = 2000;

/** The beginnings of every URL the opener accepts, the host's list too. */
export const OPENER_SCOPE: readonly string[] = openerScope.prefixes;

/** Whether `url` begins as the opener's scope allows, exactly as written. */
export const isInOpenerScope = (url: string): boolean => OPENER_SCOPE.some((prefix) => url.startsWith(prefix));

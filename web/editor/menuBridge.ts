import { isDesktopApp } from '../platform/appInfo';
import { listen } from '../platform/host';
import type { HostEventName } from '../platform/bridgeMap';
import type { UnlistenFn } from '../platform/host';

/** The window event that carries an Edit-menu request to whoever can take it. */
export const MENU_UNDO_REDO_EVENT = 'qh-undo-redo';

export type UndoRedoKind = 'undo' | 'redo';

const HOST_EVENTS: readonly [UndoRedoKind, HostEventName][] = [
  ['undo', 'qh-undo'],
  ['redo', 'qh-redo'],
];

/**
 * Turns the host's Edit-menu Undo and Redo into a cancelable `qh-undo-redo`
 * window event; when nobody takes it, the focused field gets the engine's own
 * undo or redo. Returns the clean-up; outside the desktop host it does nothing.
 */
export function bridgeMenuUndoRedo(): () => void {
  if (!isDesktopApp) return () => undefined;
  let disposed = false;
  const unlisteners: UnlistenFn[] = [];
  const keep = (unlisten: UnlistenFn) => {
    // The clean-up may run before a listener is in place: drop it on arrival.
    if (disposed) unlisten();
    else unlisteners.push(unlisten);
  };
  for (const [kind, hostEvent] of HOST_EVENTS) {
    listen(hostEvent, () => {
      const request = new CustomEvent<UndoRedoKind>(MENU_UNDO_REDO_EVENT, { detail: kind, cancelable: true });
      if (window.dispatchEvent(request)) document.execCommand(kind);
    }).then(keep, () => undefined);
  }
  return () => {
    disposed = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}

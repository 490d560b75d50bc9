import { isDesktopApp } from './appInfo';
import { FULLSCREEN_EVENT } from './constants';

export const IS_MAC = typeof navigator !== 'undefined' && /mac/i.test(navigator.userAgent);

/** Asked of the window (desktop host) or the document, never remembered. */
export async function isFullscreen(): Promise<boolean> {
  if (isDesktopApp) {
    const { isFullScreen } = await import('./shellServices');
    return isFullScreen();
  }
  return document.fullscreenElement !== null;
}

/**
 * Switches full screen; rejects when the host or the browser refuses, and
 * then fires no `fv:fullscreen`.
 */
export async function setFullscreen(on: boolean): Promise<void> {
  if (isDesktopApp) {
    const { setFullScreen } = await import('./shellServices');
    await setFullScreen(on);
  } else if (on) {
    if (document.documentElement.requestFullscreen) await document.documentElement.requestFullscreen();
  } else if (document.fullscreenElement) {
    await document.exitFullscreen();
  }
  window.dispatchEvent(new Event(FULLSCREEN_EVENT));
}

export async function toggleFullscreen(): Promise<void> {
  await setFullscreen(!(await isFullscreen()));
}

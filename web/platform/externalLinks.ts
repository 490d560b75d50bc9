import { isDesktopApp, SUPPORT_ADDRESS } from './appInfo';
import { isInOpenerScope } from './shellConstants';

/**
 * Whether `url` may leave the app: only http, https, mailto and tel, the
 * list the host's opener accepts, whatever the case of its scheme.
 */
export function isExternalUrlAllowed(url: string): boolean {
  try {
    return isInOpenerScope(new URL(url).href);
  } catch {
    return false;
  }
}

/**
 * Opens a web page or mail link with the system's handler, or in a new window
 * when the host cannot. A URL of any other scheme (`javascript:`, `file:` …)
 * is refused on both roads; gives whether the URL was handed on.
 */
export async function openExternalUrl(url: string): Promise<boolean> {
  if (!isExternalUrlAllowed(url)) return false;
  try {
    const { openUrl } = await import('./shellServices');
    await openUrl(url);
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
  return true;
}

export function supportMailUrl(subject: string): string {
  return `mailto:${SUPPORT_ADDRESS}?subject=${encodeURIComponent(subject)}`;
}

/** Opens the user's mail program with the support address and `subject`. */
export async function openSupportMail(subject: string): Promise<void> {
  const url = supportMailUrl(subject);
  if (isDesktopApp) {
    const { openUrl } = await import('./shellServices');
    await openUrl(url);
  } else {
    window.location.href = url;
  }
}

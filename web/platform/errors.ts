import { DESKTOP_ONLY_SUFFIX } from './constants';

/**
 * Display text of any failure: a non-blank text trimmed (host commands fail
 * with texts), else a non-empty error message as it stands, else `fallback`.
 */
export function errorMessage(error: unknown, fallback: string): string {
  if (typeof error === 'string') return error.trim() || fallback;
  if (typeof error === 'object' && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  return fallback;
}

/**
 * The refusal of a feature that needs the desktop host, e.g.
 * "Google Drive backup is available in the desktop app."
 */
export function desktopOnlyMessage(feature: string): string {
  return feature + DESKTOP_ONLY_SUFFIX;
}

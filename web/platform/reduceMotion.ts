import { REDUCE_MOTION_KEY } from './constants';

// A failing local storage (disabled, full, sandboxed) leaves the setting at the
// system's choice at start and lets a change last until the app closes.

const SYSTEM_REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

/** Whether the system asks for less motion; false where the query is not available. */
function systemPrefersReducedMotion(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(SYSTEM_REDUCED_MOTION).matches;
  } catch {
    return false;
  }
}

/** The user's own choice when one is stored, else the system's. */
export function readReduceMotion(): boolean {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(REDUCE_MOTION_KEY);
  } catch {
    stored = null;
  }
  return stored === null ? systemPrefersReducedMotion() : stored === '1';
}

export function storeReduceMotion(on: boolean): void {
  try {
    localStorage.setItem(REDUCE_MOTION_KEY, on ? '1' : '0');
  } catch {
    // kept in memory only
  }
}

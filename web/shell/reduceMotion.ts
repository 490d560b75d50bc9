import { REDUCE_MOTION_KEY } from './constants';

// A failing local storage (disabled, full, sandboxed) leaves the setting off at
// start and lets a change last until the app closes.

export function readReduceMotion(): boolean {
  try {
    return localStorage.getItem(REDUCE_MOTION_KEY) === '1';
  } catch {
    return false;
  }
}

export function storeReduceMotion(on: boolean): void {
  try {
    localStorage.setItem(REDUCE_MOTION_KEY, on ? '1' : '0');
  } catch {
    // kept in memory only
  }
}

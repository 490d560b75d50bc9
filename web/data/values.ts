// Small value rules shared by the store, the editor and restore.

import { NOTE_COLORS, NOTE_SIZE_MAX, NOTE_SIZE_MIN } from './constants';

/** A random version-4 UUID text for every new notebook, page and object. */
export function newId(): string {
  return crypto.randomUUID();
}

/** "#" and six hexadecimal digits, in either case. */
export function isHexColor(value: unknown): value is string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value);
}

export function noteFillOrDefault(value: unknown): string {
  return isHexColor(value) ? value : NOTE_COLORS[0].value;
}

/** A sticky note's width or height: rounded, then held between 90 and 300. */
export function clampNoteSize(n: number): number {
  return Math.min(NOTE_SIZE_MAX, Math.max(NOTE_SIZE_MIN, Math.round(n)));
}

/** Today's calendar date in UTC, as yyyy-mm-dd. */
export function todayUtc(): string {
  return new Date().toISOString().slice(0, 10);
}

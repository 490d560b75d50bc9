// "Later" on an update: no automatic prompt for that version for 3 days.
import { SNOOZE_KEY, SNOOZE_MS } from './constants';

/** The stored record: the version put off and when the snooze ends. */
export interface UpdateSnooze {
  version: string;
  until: number;
}

export function snoozeUpdate(version: string): void {
  const record: UpdateSnooze = { version, until: Date.now() + SNOOZE_MS };
  try {
    localStorage.setItem(SNOOZE_KEY, JSON.stringify(record));
  } catch {
    // Storage that cannot be written leaves the snooze off.
  }
}

export function isUpdateSnoozed(version: string): boolean {
  try {
    const record = JSON.parse(localStorage.getItem(SNOOZE_KEY) ?? 'null') as Partial<UpdateSnooze> | null;
    return (
      typeof record === 'object' &&
      record !== null &&
      record.version === version &&
      typeof record.until === 'number' &&
      Date.now() < record.until
    );
  } catch {
    return false;
  }
}

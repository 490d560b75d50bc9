// Local storage of the Drive feature: JSON values; an absent, empty or
// unreadable value, or storage that fails, reads as the caller's default,
// and a failed write is ignored.

export function readDriveValue<T>(key: string, fallback: T): T {
  try {
    const text = localStorage.getItem(key);
    if (!text) return fallback;
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

export function writeDriveValue(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Best effort: the next run or sign-in writes it again.
  }
}

export function removeDriveValue(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Unavailable storage holds nothing to remove.
  }
}

import { afterEach, describe, expect, it } from 'vitest';
import { openedLabel, ownerInitial, shortDateLabel } from './labels';

const zone = process.env.TZ;
afterEach(() => {
  process.env.TZ = zone;
});

describe('cover labels', () => {
  it.each(['Pacific/Honolulu', 'Pacific/Kiritimati'])('writes the stored day as that day in %s', (tz) => {
    process.env.TZ = tz;
    expect(shortDateLabel('2024-03-01', 'en-GB')).toBe('1 Mar 2024');
    expect(shortDateLabel('', 'en-GB')).toBe('');
  });

  it.each([
    ['UTC', 'Opened 29 Feb 2024 · 23:05'],
    ['Asia/Tokyo', 'Opened 1 Mar 2024 · 8:05'],
  ])('writes an opening in %s', (tz, expected) => {
    process.env.TZ = tz;
    expect(openedLabel(Date.UTC(2024, 1, 29, 23, 5), 'en-GB')).toBe(expected);
    expect(openedLabel(undefined)).toBe('Never opened');
  });

  it.each([
    ['  anna ', 'A'],
    ['\u{1D4D0}lice', '\u{1D4D0}'],
    ['e\u0301mile', 'E\u0301'],
    ['   ', ''],
  ])('takes a whole first character of %j', (owner, initial) => {
    expect(ownerInitial(owner)).toBe(initial);
  });
});

import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { SNOOZE_KEY, SNOOZE_MS } from './constants';
import { isUpdateSnoozed, snoozeUpdate } from './snooze';

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

it('puts one version off for 3 days', () => {
  snoozeUpdate('1.2.0');
  expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!)).toEqual({ version: '1.2.0', until: 1_000_000 + SNOOZE_MS });
  expect(isUpdateSnoozed('1.2.0')).toBe(true);
  expect(isUpdateSnoozed('1.2.1')).toBe(false);
  vi.advanceTimersByTime(SNOOZE_MS - 1);
  expect(isUpdateSnoozed('1.2.0')).toBe(true);
  vi.advanceTimersByTime(1);
  expect(isUpdateSnoozed('1.2.0')).toBe(false);
});

it.each(['', '{', 'null', '[]', '{"version":"1.2.0","until":"9999999999999"}', '{"version":"1.2.0"}'])(
  'reads %j as not snoozed',
  (stored) => {
    localStorage.setItem(SNOOZE_KEY, stored);
    expect(isUpdateSnoozed('1.2.0')).toBe(false);
  },
);

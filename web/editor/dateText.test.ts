import { describe, expect, it } from 'vitest';
import { composeDate, digitsOnly, localDate, splitDate } from './dateText';

describe('date texts', () => {
  it.each([
    ['2024-03-05', { day: '05', month: '03', year: '2024' }],
    ['05.03.2024', { day: '', month: '', year: '' }],
    ['2024-3-5', { day: '', month: '', year: '' }],
    ['', { day: '', month: '', year: '' }],
  ])('splits %j', (value, parts) => {
    expect(splitDate(value)).toEqual(parts);
  });

  it.each([
    // day, month, year, stored, handed out
    ['31', '02', '2024', '', '2024-02-31'],
    ['5', '3', '2024', '', '2024-03-05'],
    ['00', '13', '0000', '', '2000-12-01'],
    ['40', '00', '1850', '', '1900-01-31'],
    ['1', '1', '9999', '', '2200-01-01'],
    ['1', '1', '202', '', null],
    ['', '03', '2024', '2024-03-05', null],
    ['', '', '', '2024-03-05', ''],
    ['', '', '', '', null],
  ])('%s / %s / %s over %j hands out %j', (day, month, year, stored, expected) => {
    expect(composeDate({ day, month, year }, stored)).toBe(expected);
  });

  it('keeps only digits, cut to the box', () => {
    expect(digitsOnly('2a0b2c4d5', 4)).toBe('2024');
    expect(digitsOnly('xy', 2)).toBe('');
  });

  it('reads a date as local midnight', () => {
    const date = localDate('2024-03-05')!;
    expect([date.getFullYear(), date.getMonth(), date.getDate(), date.getHours()]).toEqual([2024, 2, 5, 0]);
    expect(localDate('2024/03/05')).toBeNull();
  });
});

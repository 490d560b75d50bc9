import { describe, expect, it } from 'vitest';
import { gridTarget } from './gridKeys';

describe('gridTarget in 10 items, 4 to a row', () => {
  it.each([
    ['ArrowRight', 0, 1],
    ['ArrowRight', 9, 9],
    ['ArrowLeft', 0, 0],
    ['ArrowDown', 1, 5],
    // The last row is short: no item under 6, so it stays.
    ['ArrowDown', 6, 6],
    ['ArrowUp', 5, 1],
    ['ArrowUp', 2, 2],
    ['Home', 7, 0],
    ['End', 2, 9],
    ['Enter', 2, null],
  ] as const)('%s from %i goes to %s', (key, from, to) => {
    expect(gridTarget(key, from, 10, 4)).toBe(to);
  });
});

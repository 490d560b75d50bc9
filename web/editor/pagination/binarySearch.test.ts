import { describe, expect, it } from 'vitest';
import { lastFitting, lastFittingFromLow } from './binarySearch';

describe('searching for the last fitting count', () => {
  it('finds from the low end what the halving search finds, for every answer', () => {
    for (let lo = 0; lo <= 2; lo++) {
      for (let hi = lo; hi <= 40; hi++) {
        for (let answer = lo; answer <= hi; answer++) {
          const fits = (n: number) => {
            expect(n).toBeGreaterThan(lo);
            expect(n).toBeLessThanOrEqual(hi);
            return n <= answer;
          };
          expect(lastFittingFromLow(lo, hi, fits)).toBe(answer);
          expect(lastFitting(lo, hi, fits)).toBe(answer);
        }
      }
    }
  });

  it.each([
    [0, 1],
    [1, 2],
    [2, 4],
    [3, 4],
  ])('asks about few counts when %i of 60 words fit', (answer, most) => {
    const asked: number[] = [];
    lastFittingFromLow(0, 60, (n) => (asked.push(n), n <= answer));
    expect(asked.length).toBeLessThanOrEqual(most);
  });
});

import { describe, expect, it } from 'vitest';
import { coverTitleSize } from './coverTitleSize';

describe('coverTitleSize', () => {
  it.each([
    [14, 'clamp(34px, 6vw, 54px)'],
    [15, 'clamp(28px, 4.6vw, 40px)'],
    [30, 'clamp(28px, 4.6vw, 40px)'],
    [31, 'clamp(22px, 3.6vw, 30px)'],
    [60, 'clamp(22px, 3.6vw, 30px)'],
    [61, 'clamp(18px, 3vw, 24px)'],
  ])('%d characters → %s', (length, size) => expect(coverTitleSize(length)).toBe(size));
});

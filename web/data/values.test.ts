import { describe, expect, it } from 'vitest';
import { clampNoteSize, isHexColor, newId, noteFillOrDefault } from './values';

describe('value rules', () => {
  it.each([
    [12, 90],
    [999, 300],
    [150.6, 151],
    [89.5, 90],
  ])('clampNoteSize(%d) is %d', (n, expected) => {
    expect(clampNoteSize(n)).toBe(expected);
  });

  it.each([
    ['#A1b2C3', true],
    ['#a1b2c', false],
    ['a1b2c3', false],
    ['#a1b2c3 ', false],
    [7, false],
  ])('isHexColor(%j) is %s', (value, expected) => {
    expect(isHexColor(value)).toBe(expected);
  });

  it('falls back to the first note colour', () => {
    expect([noteFillOrDefault('#CDE9FF'), noteFillOrDefault('pink'), noteFillOrDefault(undefined)]).toEqual([
      '#CDE9FF',
      '#fff3a3',
      '#fff3a3',
    ]);
  });

  it('makes version-4 UUID texts', () => {
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

import { describe, expect, it } from 'vitest';
import { channelFromText, hexByte, hexToRgb, hsvToRgb, rgbToHsv } from './colour';

describe('rgbToHsv', () => {
  it.each([
    [[255, 0, 0], [0, 1, 1]],
    [[0, 0, 255], [240, 1, 1]],
    [[0, 0, 0], [0, 0, 0]],
  ] as const)('%j gives %j', (rgb, hsv) => {
    expect(rgbToHsv([...rgb])).toEqual(hsv);
  });

  it('gives a hue of about 329.9 for a pink and a grey without hue', () => {
    expect(rgbToHsv([255, 0, 128])[0]).toBeCloseTo(329.9, 1);
    const [h, s, v] = rgbToHsv([42, 42, 42]);
    expect([h, s]).toEqual([0, 0]);
    expect(v).toBeCloseTo(0.165, 3);
  });
});

describe('hsvToRgb', () => {
  it.each([
    [[120, 1, 0.5], [0, 128, 0]],
    [[359, 1, 1], [255, 0, 4]],
    [[0, 0, 1], [255, 255, 255]],
    [[200, 0.6, 0.8], [82, 163, 204]],
  ] as const)('%j gives %j', (hsv, rgb) => {
    expect(hsvToRgb([...hsv])).toEqual(rgb);
  });

  it('gives back every swatch-like colour it was made from', () => {
    for (const rgb of [[31, 78, 140], [166, 58, 43], [14, 124, 134], [255, 255, 255]] as const) {
      expect(hsvToRgb(rgbToHsv([...rgb]))).toEqual(rgb);
    }
  });
});

describe('hex texts', () => {
  it.each([
    [300, 'ff'],
    [-5, '00'],
    [9.6, '0a'],
    [Number.NaN, '00'],
    [undefined, '00'],
  ])('hexByte(%s) is %s', (n, hex) => {
    expect(hexByte(n)).toBe(hex);
  });

  it.each([
    ['#1f4e8c', [31, 78, 140]],
    ['#1F4E8C', [31, 78, 140]],
    ['#abc', [42, 42, 42]],
    ['red', [42, 42, 42]],
    ['#1f4e8c0', [42, 42, 42]],
  ])('hexToRgb(%s) is %j', (text, rgb) => {
    expect(hexToRgb(text)).toEqual(rgb);
  });

  it.each([
    ['128', 128],
    ['300', 255],
    ['-4', 0],
    ['12.7', 12],
    ['abc', 0],
    ['', 0],
  ])('a typed channel %j reads as %d', (text, n) => {
    expect(channelFromText(text)).toBe(n);
  });
});

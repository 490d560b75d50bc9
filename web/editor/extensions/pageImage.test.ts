import { describe, expect, it } from 'vitest';
import { inlinePictureSize } from '../pictures/insertInlinePicture';
import { snapToLines } from '../../document/extensions/pageImage';
import { gripSize } from './pageImageView';

describe('snapToLines', () => {
  it.each([
    [100, 32, 128],
    [20, 32, 32],
    [64, 32, 64],
    [100, 27.2, 108.8],
  ])('height %f on lines of %f takes %f', (height, unit, block) => {
    expect(snapToLines(height, unit)).toBeCloseTo(block, 9);
  });
});

describe('gripSize', () => {
  const start = { src: '', width: 200, height: 100 };
  it.each([
    [50, 250, 125],
    [-1000, 40, 20],
    [1000, 452, 226],
  ])('travel %f gives %f × %f', (travel, width, height) => {
    expect(gripSize(start, travel, 452)).toEqual({ width, height });
  });
});

describe('inlinePictureSize', () => {
  it.each([
    // The toolbar: the picture's own width up to 260.
    [900, 300, 260, undefined, 260, 87],
    [120, 80, 260, undefined, 120, 80],
    // A placed picture keeps its width up to the text column.
    [900, 600, 452, 300.4, 300, 200],
    [900, 600, 452, 800, 452, 301],
  ])('%f × %f within %f (asked %s) → %f × %f', (w, h, max, width, outW, outH) => {
    expect(inlinePictureSize(w, h, max, width)).toEqual({ width: outW, height: outH });
  });
});

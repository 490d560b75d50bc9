import { describe, expect, it } from 'vitest';
import { linkFromFields, noteSpot, pictureSpot, placedPictureBlob, popoverShift, shapeSpot, tableSize } from './placement';

describe('where new objects land', () => {
  it.each([
    [0, { x: 40, y: 150 }],
    [2, { x: 370, y: 150 }],
    [4, { x: 205, y: 315 }],
    [8, { x: 370, y: 480 }],
    [9, { x: 40, y: 150 }],
  ])('a note after %d notes goes to %j', (notes, spot) => {
    expect(noteSpot(notes)).toEqual(spot);
  });

  it('puts the seventh shape at (186, 256) and the third picture at (100, 180)', () => {
    expect(shapeSpot(6)).toEqual({ x: 186, y: 256 });
    expect(pictureSpot(2)).toEqual({ x: 100, y: 180 });
  });
});

describe('table size', () => {
  it.each([
    ['25', '0', { rows: 20, cols: 3 }],
    ['3', '-2', { rows: 3, cols: 1 }],
    ['ab', 'cd', { rows: 3, cols: 3 }],
    ['4.8', '12', { rows: 4, cols: 10 }],
    ['', '2', { rows: 3, cols: 2 }],
  ])('rows %j and columns %j give %j', (rows, cols, size) => {
    expect(tableSize(rows, cols)).toEqual(size);
  });
});

describe('links from the popover', () => {
  it.each([
    ['Home', ' example.org/a ', { text: 'Home', href: 'https://example.org/a' }],
    ['', 'mailto:ann@example.org', { text: 'mailto:ann@example.org', href: 'mailto:ann@example.org' }],
    ['  ', 'http://x.test', { text: 'http://x.test', href: 'http://x.test' }],
    ['Call', 'tel:+4412', { text: 'Call', href: 'tel:+4412' }],
    ['Odd', 'javascript:alert(1)', { text: 'Odd', href: 'javascript:alert(1)' }],
    ['Port', 'localhost:8080', { text: 'Port', href: 'localhost:8080' }],
    ['Num', '1.2.3.4/x', { text: 'Num', href: 'https://1.2.3.4/x' }],
  ])('%j with %j makes %j', (text, url, link) => {
    expect(linkFromFields(text, url)).toEqual(link);
  });

  it('makes nothing without a URL', () => {
    expect(linkFromFields('Text', '   ')).toBeNull();
  });
});

describe('popover placement', () => {
  it.each([
    [500, 1000, 0],
    [992, 1000, 0],
    [1000, 1000, 8],
    [1100, 1000, 108],
  ])('a right edge at %d in a window %d wide moves left by %d', (right, width, shift) => {
    expect(popoverShift(right, width, 8)).toBe(shift);
  });
});

describe('the file a placed picture keeps', () => {
  const DOWNSCALED = 'data:image/png;base64,iVBORw0KGgo=';
  it.each([
    ['image/png', true],
    ['image/jpeg', true],
    ['image/webp', true],
    ['image/svg+xml', false],
    ['image/gif', false],
    ['image/bmp', false],
    ['', false],
  ])('a file of type %j is kept itself: %s', (type, itself) => {
    const file = new Blob(['x'], { type });
    const kept = placedPictureBlob(file, DOWNSCALED);
    expect(kept === file).toBe(itself);
    if (!itself) expect(kept.type).toBe('image/png');
  });
});

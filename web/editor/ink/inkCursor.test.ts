import { describe, expect, it } from 'vitest';
import { cursorDiameter, inkCursor, strokeWidth, touchRingSize } from './inkCursor';

describe('inkCursor', () => {
  it.each([
    ['pen', 1, 8],
    ['pen', 3, 8],
    ['pen', 12, 22],
    ['eraser', 3, 10],
    ['eraser', 12, 38],
  ] as const)('%s at size %i is a circle %i px across', (tool, size, d) => {
    expect(cursorDiameter(tool, size)).toBe(d);
  });

  it('is "auto" with the tool off', () => {
    expect(inkCursor('off', 3, '#2a2a2a')).toBe('auto');
  });

  const svgOf = (cursor: string) => {
    const match = /^url\("data:image\/svg\+xml;base64,([A-Za-z0-9+/=]+)"\) (\S+) (\S+), auto$/.exec(cursor);
    expect(match).not.toBeNull();
    const svg = new DOMParser().parseFromString(atob(match![1]), 'image/svg+xml').documentElement;
    return { svg, circle: svg.querySelector('circle')!, hotspot: [match![2], match![3]] };
  };

  it('draws the pen as a circle of its colour with the hot spot in the middle', () => {
    const { svg, circle, hotspot } = svgOf(inkCursor('pen', 12, '#1e6fd9'));
    expect(svg.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['22', '22']);
    expect(hotspot).toEqual(['11', '11']);
    expect(['cx', 'cy', 'r', 'fill', 'stroke', 'stroke-width'].map((a) => circle.getAttribute(a))).toEqual([
      '11',
      '11',
      '10',
      'rgba(0,0,0,0.05)',
      '#1e6fd9',
      '1.5',
    ]);
  });

  it('draws the eraser grey on translucent white', () => {
    const { circle, hotspot } = svgOf(inkCursor('eraser', 3, '#1e6fd9'));
    expect(hotspot).toEqual(['5', '5']);
    expect([circle.getAttribute('r'), circle.getAttribute('fill'), circle.getAttribute('stroke')]).toEqual([
      '4',
      'rgba(255,255,255,0.4)',
      '#333333',
    ]);
  });
});

describe('strokeWidth', () => {
  it.each([
    ['a mouse pen', 'pen', 3, 'mouse', 0.5, 6],
    ['an eraser', 'eraser', 3, 'mouse', 0.5, 24],
    ['a stylus at full pressure', 'pen', 3, 'pen', 1, 9.6],
    ['a stylus at half pressure', 'pen', 3, 'pen', 0.5, 4.8],
    ['a stylus reporting no pressure', 'pen', 3, 'pen', 0, 6],
    ['a finger ignores pressure', 'pen', 3, 'touch', 1, 6],
  ] as const)('%s', (_name, tool, size, pointer, pressure, width) => {
    expect(strokeWidth(tool, size, pointer, pressure)).toBeCloseTo(width, 9);
  });
});

describe('touchRingSize', () => {
  it.each([
    [5, 560 * 0.75, 15],
    [1, 560, 6],
    [3, 560, 12],
  ])('size %i on a canvas %f px wide gives %f', (size, width, ring) => {
    expect(touchRingSize(size, width)).toBeCloseTo(ring, 9);
  });
});

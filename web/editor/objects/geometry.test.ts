import { describe, expect, it } from 'vitest';
import { facingPagePoint, grownNoteHeight, markDragSource, pointerAngle, resizedSize, rotateVector, rotationFrom } from './geometry';

const centre = { x: 100, y: 100 };
const at = (degrees: number, distance = 50) => ({
  x: centre.x + distance * Math.sin((degrees * Math.PI) / 180),
  y: centre.y - distance * Math.cos((degrees * Math.PI) / 180),
});

describe('rotation', () => {
  it.each([
    ['7° right of straight up, with Shift', at(7), true, 0],
    ['8° right of straight up, with Shift', at(8), true, 15],
    ['straight below', at(180), false, 180],
    ['straight left', { x: 40, y: 100 }, false, 270],
    ['a little left of straight up', at(-10), false, 350],
    ['a little left of straight up, with Shift', at(-10), true, 345],
  ])('%s gives %s', (_name, point, shift, rotation) => {
    expect(rotationFrom(pointerAngle(centre, point), shift)).toBeCloseTo(rotation as number, 9);
  });

  it('turns vectors clockwise on screen', () => {
    const v = rotateVector(10, 0, 90);
    expect([v.x, v.y].map((n) => Math.round(n * 1e9) / 1e9)).toEqual([0, 10]);
  });
});

describe('resizedSize', () => {
  it.each([
    ['a picture keeps its ratio', 'picture', { width: 200, height: 100 }, 50, 999, 2, { width: 250, height: 125 }],
    ['a picture is at least 40 wide', 'picture', { width: 200, height: 100 }, -500, 0, 2, { width: 40, height: 20 }],
    [
      'a picture turned 90° grows wider as the pointer goes down',
      'picture',
      { width: 200, height: 100, rotation: 90 },
      0,
      30,
      2,
      { width: 230, height: 115 },
    ],
    ['a note stays 90 or more', 'note', { width: 150, height: 150 }, -200, -100, 1, { width: 90, height: 90 }],
    ['a note stays 300 or less', 'note', { width: 150, height: 150 }, 400, 10, 1, { width: 300, height: 160 }],
    ['a line keeps 4 of height', 'line', { width: 100, height: 10 }, -90, -40, 1, { width: 24, height: 4 }],
    ['other shapes keep 24', 'star', { width: 100, height: 100 }, -90, -90, 1, { width: 24, height: 24 }],
  ] as const)('%s', (_name, kind, start, dx, dy, ratio, size) => {
    const got = resizedSize(kind, start, dx, dy, ratio);
    expect(got.width).toBeCloseTo(size.width, 9);
    expect(got.height).toBeCloseTo(size.height, 9);
  });
});

describe('grownNoteHeight', () => {
  it.each([
    [150, 40, 190],
    [290, 40, 300],
    [300, 40, null],
    [150, 1, null],
  ])('a note %i high overflowing by %i becomes %s', (height, overflow, grown) => {
    expect(grownNoteHeight(height, overflow)).toBe(grown);
  });
});

describe('the facing page', () => {
  function spread() {
    document.body.innerHTML =
      '<div class="spread"><div class="half left"><div class="page" id="a"></div></div>' +
      '<div class="half right"><div class="page" id="b"></div></div></div>';
    const b = document.getElementById('b')!;
    b.getBoundingClientRect = () => ({ left: 560, top: 0, right: 980, bottom: 570, width: 420, height: 570 }) as DOMRect;
    return document.getElementById('a')!;
  }

  it('maps a point over the other page into its page pixels', () => {
    expect(facingPagePoint(spread(), { x: 635, y: 75 }, 0.75)).toEqual({ x: 100, y: 100 });
    expect(facingPagePoint(spread(), { x: 500, y: 75 }, 0.75)).toBeNull();
  });

  it('marks and unmarks the page and its half', () => {
    const page = spread();
    const undo = markDragSource(page);
    expect([page.className, page.parentElement!.className]).toEqual(['page drag-source', 'half left drag-source']);
    undo();
    expect([page.className, page.parentElement!.className]).toEqual(['page', 'half left']);
  });
});

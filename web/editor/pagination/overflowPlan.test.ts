import { describe, expect, it } from 'vitest';
import { planOverflow } from './overflowPlan';
import { doc, posOf } from './testing';

describe('planOverflow', () => {
  const page = doc('<p>one two three</p><ul><li><p>item</p></li></ul><p>last words</p>');

  it('marks the moved blocks and the continuation of a split paragraph', () => {
    const plan = planOverflow(page, posOf(page, 'two') - 1, 0)!;
    expect(plan.html).toBe(
      '<p data-cont="1" data-ovf="1">two three</p><ul data-ovf="1"><li><p>item</p></li></ul><p data-ovf="1">last words</p>',
    );
    expect(plan).toMatchObject({ cut: posOf(page, 'two'), blocks: 3, moveCaret: false, handOver: true });
  });

  it.each([
    ['before the cut stays', 'one', false],
    ['at the cut moves', 'two', true],
    ['after the cut moves', 'last', true],
  ])('a caret %s', (_name, marker, moveCaret) => {
    expect(planOverflow(page, posOf(page, 'two') - 1, posOf(page, marker))!.moveCaret).toBe(moveCaret);
  });

  it.each([
    ['in the first moved block', 'two', 1],
    ['in the list', 'item', 2],
    ['after the caret stays', 'one', 3],
  ])('counts the moved blocks up to the caret %s', (_name, marker, caretBlocks) => {
    expect(planOverflow(page, posOf(page, 'two') - 1, posOf(page, marker) + 1)!.caretBlocks).toBe(caretBlocks);
  });

  it.each([
    ['an empty trailing line with the caret elsewhere is dropped', '<p>text</p><p></p>', 1, false],
    ['a blank trailing line is dropped too', '<p>text</p><p>   </p>', 1, false],
    ['an empty trailing line with the caret in it moves', '<p>text</p><p></p>', 7, true],
    ['a non-breaking space alone is no text', '<p>text</p><p>\u00a0</p>', 1, false],
  ])('%s', (_name, source, caret, handOver) => {
    const d = doc(source);
    expect(planOverflow(d, 5, caret)).toMatchObject({ cut: 6, blocks: 1, handOver });
  });

  it('moves a heading cut in the middle as an overflow heading, no continuation', () => {
    const d = doc('<h1>big title here</h1><p></p>');
    expect(planOverflow(d, posOf(d, 'here'), 0)!.html).toBe('<h1 data-ovf="1">here</h1><p data-ovf="1"></p>');
  });
});

import { describe, expect, it } from 'vitest';
import { chooseCut } from './cutRules';
import { doc, posOf } from './testing';

// `at` names the last fitting position: just before the marker text, or
// shifted by `shift`.
describe('chooseCut', () => {
  const page =
    '<p>first paragraph</p><h2>heading words</h2><pre><code>code line</code></pre>' +
    '<ul><li><p>item one</p></li></ul><p>aaa          bbb</p><p>tail   </p><p></p>';
  const d = doc(page, true);

  it.each([
    ['the end of a paragraph cuts after it', 'first', 15, 'heading', -1, false],
    ['inside a paragraph is a continuation cut', 'paragraph', 0, 'paragraph', 0, true],
    ['the spaces after the split stay, at most 8', 'aaa', 3, 'aaa', 11, true],
    ['inside a heading cuts it but is no continuation', 'words', 0, 'words', 0, false],
    ['inside a code block cuts it', 'line', 0, 'line', 0, false],
    ['inside a list cuts before the whole list', 'one', 0, 'item', -3, false],
    ['at the very start of a text block moves it whole', 'code', 0, 'code', -1, false],
    ['a rest that is only white space stays as it is', 'tail', 4, 'tail', 4, true],
  ])('%s', (_name, marker, shift, cutMarker, cutShift, continuation) => {
    expect(chooseCut(d, posOf(d, marker) + shift)).toEqual({
      pos: posOf(d, cutMarker) + cutShift,
      continuation,
    });
  });

  it('cuts between two blocks at the position between them', () => {
    expect(chooseCut(d, posOf(d, 'heading') - 1)).toEqual({ pos: posOf(d, 'heading') - 1, continuation: false });
  });

  it.each([
    ['a list that is the first block', '<ul><li><p>only item</p></li></ul><p>x</p>', 'item'],
    ['the end of the last block', '<p>one</p><p>two</p>', 'two'],
  ])('cuts nothing at %s', (_name, source, marker) => {
    const d2 = doc(source);
    const u = marker === 'two' ? d2.content.size - 1 : posOf(d2, marker);
    expect(chooseCut(d2, u)).toBeNull();
  });
});

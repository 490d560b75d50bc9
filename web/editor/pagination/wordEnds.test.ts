import { describe, expect, it } from 'vitest';
import { doc } from './testing';
import { wordEnds } from './wordEnds';

describe('wordEnds', () => {
  it.each([
    ['words with their trailing blanks', '<p>hello  abc defgh</p>', [8, 12, 17]],
    ['a paragraph of blanks has none', '<p>    </p>', []],
    ['leading blanks belong to the first word', '<p>  ab cd</p>', [6, 8]],
    ['a word half bold counts as two', '<p>ab<strong>cd</strong> e</p>', [3, 5, 7]],
    ['a line break is a word of its own', '<p>ab<br>cd</p>', [3, 4, 6]],
  ])('%s', (_name, source, ends) => {
    expect(wordEnds(doc(source, true).firstChild!, 0)).toEqual(ends);
  });

  it('counts from the block start it is given', () => {
    const d = doc('<p>x</p><p>ab cd</p>');
    expect(wordEnds(d.child(1), 3)).toEqual([7, 9]);
  });
});

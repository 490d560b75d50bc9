import { describe, expect, it } from 'vitest';
import { Transform } from '@tiptap/pm/transform';
import { pullRounds } from './pullRounds';
import { doc, fakePage, html } from './testing';

function pull(left: string, right: string, rows: number, join = false) {
  const page = fakePage(left, rows);
  const next = new Transform(doc(right, true));
  const moved = pullRounds(page, next, join);
  return { moved, left: html(page.doc), right: html(next.doc) };
}

describe('pullRounds', () => {
  it.each([
    [
      'merges whole words into the last paragraph with one space added',
      '<p>aaa bbb</p>',
      '<p data-cont="1" data-ovf="1">ccc ddd eee fff</p><p>typed</p>',
      2,
      '<p>aaa bbb ccc ddd eee </p>',
      '<p data-cont="1" data-ovf="1">fff</p><p>typed</p>',
    ],
    [
      'adds no space when the last paragraph ends in one',
      '<p>aaa </p>',
      '<p data-cont="1" data-ovf="1">bbb</p>',
      2,
      '<p>aaa bbb</p>',
      '<p></p>',
    ],
    [
      'moves on to whole blocks once a continuation is used up, stopping at typed text',
      '<p>aaa</p>',
      '<p data-cont="1" data-ovf="1">bbb</p><ul data-ovf="1"><li><p>item</p></li></ul><p>typed</p>',
      5,
      '<p>aaa bbb</p><ul><li><p>item</p></li></ul><p></p>',
      '<p>typed</p>',
    ],
    [
      'puts words after a moved list where the empty line after it stood',
      '<p>aaa</p>',
      '<ul data-ovf="1"><li><p>item</p></li></ul><p data-ovf="1">bbb</p><p>typed</p>',
      5,
      '<p>aaa</p><ul><li><p>item</p></li></ul><p>bbb</p>',
      '<p>typed</p>',
    ],
    [
      'starts a new paragraph for words that are no continuation',
      '<p>aaa</p>',
      '<p data-ovf="1">bbb ccc</p>',
      3,
      '<p>aaa</p><p>bbb ccc</p>',
      '<p></p>',
    ],
    [
      'starts a new paragraph after an empty last line',
      '<p>aaa</p><p></p>',
      '<p data-cont="1" data-ovf="1">bbb</p>',
      4,
      '<p>aaa</p><p></p><p>bbb</p>',
      '<p></p>',
    ],
    [
      'moves a heading only whole, as a heading',
      '<p>aaa</p>',
      '<h2 data-ovf="1">head</h2><p data-ovf="1"></p>',
      4,
      '<p>aaa</p><h2>head</h2><p></p>',
      '<p></p>',
    ],
    [
      'marks the rest of a split paragraph as a continuation',
      '<p>aaa</p>',
      '<p data-ovf="1">bbb ccc ddd eee</p>',
      2,
      '<p>aaa</p><p>bbb ccc </p>',
      '<p data-cont="1" data-ovf="1">ddd eee</p>',
    ],
  ])('%s', (_name, left, right, rows, leftAfter, rightAfter) => {
    expect(pull(left, right, rows)).toEqual({ moved: true, left: leftAfter, right: rightAfter });
  });

  it.each([
    ['a block typed on the next page', '<p>typed words</p>', 5, false],
    ['a first word that does not fit', '<p data-cont="1" data-ovf="1">longerthanaline</p>', 1, false],
    ['a whole block without room for it', '<ul data-ovf="1"><li><p>x</p></li></ul><p></p>', 1, false],
  ])('moves nothing for %s', (_name, right, rows, join) => {
    expect(pull('<p>aaaaaaa</p>', right, rows, join)).toEqual({
      moved: false,
      left: '<p>aaaaaaa</p>',
      right: html(doc(right, true)),
    });
  });

  it('pulls unmarked text too when joining', () => {
    expect(pull('<p>aaa</p>', '<p>typed words</p>', 3, true)).toEqual({
      moved: true,
      left: '<p>aaa</p><p>typed words</p>',
      right: '<p></p>',
    });
  });

  it('stops after 30 rounds', () => {
    const right = '<p data-ovf="1"></p>'.repeat(40);
    const { left } = pull('<p>a</p>', right, 100);
    expect(left.match(/<p>/g)).toHaveLength(31);
  });
});

import type { Node as PMNode } from '@tiptap/pm/model';
import { CONT_IN_WORD } from '../../document/extensions/continuation';

/** The `cont` value of a paragraph cut in two. */
export type ContinuationMark = true | typeof CONT_IN_WORD;

/**
 * Whether `pos` of `doc` lies between two characters of one word: text on
 * both sides within one block, neither of them white space. A line break
 * counts as white space.
 */
export function splitsWord(doc: PMNode, pos: number): boolean {
  const $pos = doc.resolve(pos);
  if (!$pos.parent.isTextblock || pos <= $pos.start() || pos >= $pos.end()) return false;
  return /^\S\S$/.test(doc.textBetween(pos - 1, pos + 1, '', '\n'));
}

/** The mark for the rest of a paragraph of `doc` cut at `pos`. */
export function continuationMark(doc: PMNode, pos: number): ContinuationMark {
  return splitsWord(doc, pos) ? CONT_IN_WORD : true;
}

/**
 * What goes between the first part of a paragraph and its continuation
 * (marked `cont`) when the two become one paragraph again. A word cut by a
 * page break is joined with nothing between. A cut at white space left that
 * space on the first part; when the first part no longer ends in white
 * space (its end was edited, or it was stored before the space was kept),
 * one plain space keeps the words on either side of the page break apart,
 * as they showed.
 */
export function joinSeparator(first: string, rest: string, cont: unknown): '' | ' ' {
  if (cont === CONT_IN_WORD || first === '' || rest === '' || /\s$/.test(first)) return '';
  return ' ';
}

import type { Node as PMNode } from '@tiptap/pm/model';
import { CONTINUATION_SKIP_MAX, CUT_INSIDE_TYPES } from './constants';

/**
 * Where overflow is cut off a page: everything from `pos` to the end moves.
 * `continuation` is set when a paragraph is cut in two.
 */
export interface Cut {
  pos: number;
  continuation: boolean;
}

/**
 * The cut for the last fitting position `u` of `doc`, or null when the cut
 * would leave the page empty or move nothing.
 */
export function chooseCut(doc: PMNode, u: number): Cut | null {
  const $u = doc.resolve(u);
  let cut: Cut;
  if ($u.depth === 0) {
    cut = { pos: u, continuation: false };
  } else {
    const top = $u.node(1);
    if ($u.depth === 1 && CUT_INSIDE_TYPES.has(top.type.name) && u > $u.start(1)) {
      cut =
        u === $u.end(1)
          ? { pos: $u.after(1), continuation: false }
          : { pos: u, continuation: top.type.name === 'paragraph' };
    } else {
      // Lists, quotes and tables move whole; so does a text block whose first
      // line already misses, rather than leaving an empty copy of it behind.
      cut = { pos: $u.before(1), continuation: false };
    }
  }
  if (cut.pos <= 0 || cut.pos >= doc.content.size) return null;
  return cut.continuation ? { pos: skipSplitSpace(doc, cut.pos), continuation: true } : cut;
}

/**
 * White space right after a split stays with the first part (at most
 * CONTINUATION_SKIP_MAX characters), so the moved part starts with a word.
 * A rest that is only white space stays whole.
 */
export function skipSplitSpace(doc: PMNode, pos: number): number {
  const end = doc.resolve(pos).end();
  // A hard break reads as a non-space so the skip stops before it.
  const ahead = doc.textBetween(pos, Math.min(pos + CONTINUATION_SKIP_MAX, end), '', '\ufffc');
  const n = /^\s*/.exec(ahead)![0].length;
  return n >= 1 && pos + n < end ? pos + n : pos;
}

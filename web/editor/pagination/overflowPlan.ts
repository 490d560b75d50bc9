import type { Node as PMNode } from '@tiptap/pm/model';
import { chooseCut } from './cutRules';
import { continuationMark } from './joinRules';
import { hasVisibleText, overflowHtml, type OverflowPiece } from './overflowHtml';

/** What the overflow check does once it knows the last fitting position. */
export interface OverflowPlan extends OverflowPiece {
  /** Everything from here to the end of the document leaves the page. */
  cut: number;
  /** The caret is in the moved text, so it follows it to the next page. */
  moveCaret: boolean;
  /** False when the cut is a lone blank line, which is only dropped. */
  handOver: boolean;
  /**
   * With `moveCaret`: the moved blocks up to the one holding the caret,
   * where the caret goes on the next page; else all of them.
   */
  caretBlocks: number;
}

/**
 * Plans the cut for the last fitting position `u`; `caret` is the start of
 * the selection. Null when nothing is to be cut.
 */
export function planOverflow(doc: PMNode, u: number, caret: number): OverflowPlan | null {
  const cut = chooseCut(doc, u);
  if (!cut) return null;
  const content = doc.slice(cut.pos, doc.content.size).content;
  if (content.childCount === 0) return null;
  const piece = overflowHtml(doc.type.schema, content, cut.continuation && continuationMark(doc, cut.pos));
  const moveCaret = caret >= cut.pos;
  // The caret goes to the end of its own block, not of the last one moved:
  // a page ending in a list moves the empty line after it too.
  const caretBlocks = moveCaret
    ? Math.min(piece.blocks, Math.max(1, doc.resolve(caret).index(0) - doc.resolve(cut.pos).index(0) + 1))
    : piece.blocks;
  return {
    ...piece,
    caretBlocks,
    cut: cut.pos,
    moveCaret,
    handOver: moveCaret || piece.blocks > 1 || hasVisibleText(piece.html),
  };
}

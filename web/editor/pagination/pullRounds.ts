import { Fragment, type Node as PMNode } from '@tiptap/pm/model';
import type { Transform } from '@tiptap/pm/transform';
import { lastFittingFromLow } from './binarySearch';
import { PULL_MAX_ROUNDS } from './constants';
import { continuationMark, joinSeparator, type ContinuationMark } from './joinRules';
import { wordEnds } from '../../document/schema';

/** The page that pulls text back, as pull-back sees it. */
export interface PullPage {
  /** The page's document as it is now. */
  readonly doc: PMNode;
  /**
   * Whether the page still ends above its overflow limit with `from`..`to`
   * replaced by `content`. Leaves the page exactly as it was.
   */
  fitsWith(from: number, to: number, content: Fragment): boolean;
  /** Replaces `from`..`to` with `content` for good. */
  insert(from: number, to: number, content: Fragment): void;
  /** Whether there is room for a whole block below the page's text. */
  hasRoomForBlock(): boolean;
  /** The same node in this page's schema (page editors each have their own). */
  adopt(node: PMNode): PMNode;
}

/**
 * Moves marked text from the start of `next` (a working copy of the
 * following page, whose deletions are recorded as steps) to the end of
 * `page`. With `join`, unmarked blocks move too. Returns true when anything
 * moved.
 */
export function pullRounds(page: PullPage, next: Transform, join: boolean): boolean {
  let remaining = next.doc.childCount;
  let moved = false;
  let restMark: ContinuationMark | null = null;
  // A block other than a paragraph moved to the end of the page gets an empty
  // paragraph after it (a page always ends in one); what moves next takes
  // that paragraph's place instead of leaving a blank line.
  let filler = false;
  for (let round = 0; round < PULL_MAX_ROUNDS && remaining > 0; round++) {
    const first = next.doc.firstChild!;
    if (!join && !first.attrs.cont && !first.attrs.ovf) break;
    const own = page.adopt(first);
    const end = page.doc.content.size;
    const last = page.doc.lastChild;
    filler &&= last?.type.name === 'paragraph' && last.content.size === 0;
    const from = filler ? end - last!.nodeSize : end;
    const ends = own.type.name === 'paragraph' ? wordEnds(own, 0) : [];
    if (ends.length > 0) {
      const merge = !!own.attrs.cont && last?.type.name === 'paragraph' && last.content.size > 0;
      const at = merge ? end - 1 : from;
      const to = merge ? end - 1 : end;
      const separator = merge ? joinSeparator(last!.textContent, own.textContent, own.attrs.cont) : '';
      const piece = (k: number): Fragment => {
        let words = own.content.cut(0, ends[k - 1] - 1);
        if (separator) words = Fragment.from(own.type.schema.text(separator)).append(words);
        return merge ? words : Fragment.from(own.type.create(unmarked(own.attrs), words));
      };
      // Words come back a few at a time, after a keystroke or two freed room:
      // the search starts from the low end.
      const k = lastFittingFromLow(0, ends.length, (n) => page.fitsWith(at, to, piece(n)));
      if (k === 0) break;
      page.insert(at, to, piece(k));
      moved = true;
      filler = false;
      if (k < ends.length) {
        restMark = continuationMark(next.doc, ends[k - 1]);
        next.delete(1, ends[k - 1]);
        break;
      }
    } else {
      if (!page.hasRoomForBlock()) break;
      const block = Fragment.from(own.type.create(unmarked(own.attrs), own.content, own.marks));
      if (!page.fitsWith(from, end, block)) break;
      page.insert(from, end, block);
      moved = true;
      filler = own.type.name !== 'paragraph';
    }
    next.delete(0, first.nodeSize);
    remaining--;
  }
  const rest = next.doc.firstChild;
  if (restMark && rest?.type.name === 'paragraph') {
    next.setNodeMarkup(0, undefined, { ...rest.attrs, cont: restMark });
  }
  return moved;
}

function unmarked(attrs: Record<string, unknown>): Record<string, unknown> {
  return { ...attrs, cont: null, ovf: null };
}

import { Fragment, type Node as PMNode } from '@tiptap/pm/model';
import type { Transform } from '@tiptap/pm/transform';
import { lastFitting } from './binarySearch';
import { PULL_MAX_ROUNDS } from './constants';
import { wordEnds } from '../schema';

/// The page that pulls text back, as pull-back sees it.
export interface PullPage {
  /// The page's document as it is now.
  readonly doc: PMNode;
  /// Whether the page still ends above its overflow limit with `content`
  /// inserted at `pos`. Leaves the page exactly as it was.
  fitsWith(pos: number, content: Fragment): boolean;
  /// Inserts `content` at `pos` for good.
  insert(pos: number, content: Fragment): void;
  /// Whether there is room for a whole block below the page's text.
  hasRoomForBlock(): boolean;
}

/// Moves marked text from the start of `next` (a working copy of the
/// following page, whose deletions are recorded as steps) to the end of
/// `page`. With `join`, unmarked blocks move too. Returns true when anything
/// moved.
export function pullRounds(page: PullPage, next: Transform, join: boolean): boolean {
  let remaining = next.doc.childCount;
  let moved = false;
  let restIsContinuation = false;
  for (let round = 0; round < PULL_MAX_ROUNDS && remaining > 0; round++) {
    const first = next.doc.firstChild!;
    if (!join && !first.attrs.cont && !first.attrs.ovf) break;
    const ends = first.type.name === 'paragraph' ? wordEnds(first, 0) : [];
    if (ends.length > 0) {
      const last = page.doc.lastChild;
      const merge = !!first.attrs.cont && last?.type.name === 'paragraph' && last.content.size > 0;
      const at = merge ? page.doc.content.size - 1 : page.doc.content.size;
      const spaced = merge && !/\s$/.test(last!.textContent);
      const piece = (k: number): Fragment => {
        let words = first.content.cut(0, ends[k - 1] - 1);
        if (spaced) words = Fragment.from(first.type.schema.text(' ')).append(words);
        return merge ? words : Fragment.from(first.type.create(unmarked(first.attrs), words));
      };
      const k = lastFitting(0, ends.length, (n) => page.fitsWith(at, piece(n)));
      if (k === 0) break;
      page.insert(at, piece(k));
      moved = true;
      if (k < ends.length) {
        next.delete(1, ends[k - 1]);
        restIsContinuation = true;
        break;
      }
    } else {
      if (!page.hasRoomForBlock()) break;
      const block = Fragment.from(first.type.create(unmarked(first.attrs), first.content, first.marks));
      const end = page.doc.content.size;
      if (!page.fitsWith(end, block)) break;
      page.insert(end, block);
      moved = true;
    }
    next.delete(0, first.nodeSize);
    remaining--;
  }
  const rest = next.doc.firstChild;
  if (restIsContinuation && rest?.type.name === 'paragraph') {
    next.setNodeMarkup(0, undefined, { ...rest.attrs, cont: true });
  }
  return moved;
}

function unmarked(attrs: Record<string, unknown>): Record<string, unknown> {
  return { ...attrs, cont: null, ovf: null };
}

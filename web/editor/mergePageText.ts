import type { Node as PMNode, Schema, Slice } from '@tiptap/pm/model';
import { Transform } from '@tiptap/pm/transform';
import { docToHtml, htmlToDocKeepingSpaces } from '../document/schema';

interface Change {
  from: number;
  to: number;
  slice: Slice;
}

// The one range in which `b` differs from `a`, in `a`'s positions.
function changeBetween(a: PMNode, b: PMNode): Change | null {
  const from = a.content.findDiffStart(b.content);
  if (from === null) return null;
  let { a: endA, b: endB } = a.content.findDiffEnd(b.content)!;
  const overlap = from - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  return { from, to: endA, slice: b.slice(from, endB) };
}

/**
 * Page text `mine` and `theirs`, both made from `base`, as one text with
 * both changes; null when they touch the same part of the page. A page
 * editor that closed with unsaved text meets the flow's writes this way: the
 * flow changes a page at its start, typing happens further on.
 */
export function mergePageText(schema: Schema, base: string, mine: string, theirs: string): string | null {
  const parse = (html: string) => htmlToDocKeepingSpaces(schema, html || '<p></p>');
  const start = parse(base);
  const ours = changeBetween(start, parse(mine));
  const other = changeBetween(start, parse(theirs));
  if (!ours) return theirs;
  if (!other) return mine;
  if (ours.from <= other.to && other.from <= ours.to) return null;
  try {
    const tr = new Transform(start).replace(other.from, other.to, other.slice);
    tr.replace(tr.mapping.map(ours.from, 1), tr.mapping.map(ours.to, -1), ours.slice);
    return docToHtml(schema, tr.doc);
  } catch {
    return null;
  }
}

import type { Node as PMNode } from '@tiptap/pm/model';

/// Positions just after each word of a text block that starts at `base`: a
/// run of non-space characters with the white space after it, or a non-text
/// inline node. Words are found per text node, so a word whose letters carry
/// different marks counts as two.
export function wordEnds(block: PMNode, base: number): number[] {
  const ends: number[] = [];
  block.forEach((child, offset) => {
    const start = base + 1 + offset;
    if (!child.isText) {
      ends.push(start + child.nodeSize);
      return;
    }
    for (const match of child.text!.matchAll(/\S+\s*/g)) ends.push(start + match.index! + match[0].length);
  });
  return ends;
}

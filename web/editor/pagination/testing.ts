// Test support: page documents built from HTML, and positions in them.
import { DOMParser as PMDOMParser, type Node as PMNode } from '@tiptap/pm/model';
import { docToHtml, pageSchema } from '../schema';

export const schema = pageSchema();

/// Parses like the editor does; `keepSpaces` keeps runs of white space as typed.
export function doc(html: string, keepSpaces = false): PMNode {
  const box = document.createElement('div');
  box.innerHTML = html;
  return PMDOMParser.fromSchema(schema).parse(box, keepSpaces ? { preserveWhitespace: 'full' } : {});
}

export function html(node: PMNode): string {
  return docToHtml(schema, node);
}

/// The document position just before the first occurrence of `text`.
export function posOf(node: PMNode, text: string): number {
  let found = -1;
  node.descendants((child, pos) => {
    if (found >= 0) return false;
    const at = child.isText ? child.text!.indexOf(text) : -1;
    if (at >= 0) found = pos + at;
    return true;
  });
  if (found < 0) throw new RangeError(`no ${text} in the document`);
  return found;
}

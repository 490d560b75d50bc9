// Test support: page documents built from HTML, and positions in them.
import { DOMParser as PMDOMParser, type Fragment, type Node as PMNode } from '@tiptap/pm/model';
import { Transform } from '@tiptap/pm/transform';
import { docToHtml, pageSchema } from '../../document/schema';
import type { PullPage } from './pullRounds';

export const schema = pageSchema();

/** Parses like the editor does; `keepSpaces` keeps runs of white space as typed. */
export function doc(html: string, keepSpaces = false): PMNode {
  const box = document.createElement('div');
  box.innerHTML = html;
  return PMDOMParser.fromSchema(schema).parse(box, keepSpaces ? { preserveWhitespace: 'full' } : {});
}

export function html(node: PMNode): string {
  return docToHtml(schema, node);
}

/** The document position just before the first occurrence of `text`. */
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

// Like the editor, a page that would end in a block other than a paragraph
// gets an empty paragraph after it.
function replaced(d: PMNode, from: number, to: number, content: Fragment): PMNode {
  const result = new Transform(d).replaceWith(from, to, content).doc;
  if (result.lastChild!.type.name === 'paragraph') return result;
  return new Transform(result).insert(result.content.size, schema.nodes.paragraph.create()).doc;
}

/**
 * A page of `rows` lines of 10 characters; every top-level block takes
 * whole lines, at least one.
 */
export function fakePage(source: string, rows: number): PullPage & { doc: PMNode } {
  const lines = (d: PMNode) => {
    let n = 0;
    d.forEach((block) => (n += Math.max(1, Math.ceil(block.textContent.length / 10))));
    return n;
  };
  const page = {
    doc: doc(source, true),
    fitsWith: (from: number, to: number, content: Fragment) => lines(replaced(page.doc, from, to, content)) <= rows,
    insert: (from: number, to: number, content: Fragment) => {
      page.doc = replaced(page.doc, from, to, content);
    },
    hasRoomForBlock: () => lines(page.doc) <= rows - 1,
    adopt: (node: PMNode) => node,
  };
  return page;
}

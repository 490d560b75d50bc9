import { elementFromString, getSchema } from '@tiptap/core';
import { DOMParser as PMDOMParser, DOMSerializer, type Node as PMNode, type Schema } from '@tiptap/pm/model';
import { storedPageExtensions } from './pageExtensions';

export { OVERFLOW_BLOCK_TYPES } from './extensions/continuation';

let defaultSchema: Schema | null = null;

/**
 * The page schema at the default line unit, for work on page HTML away
 * from a live editor.
 */
export function pageSchema(): Schema {
  defaultSchema ??= getSchema(storedPageExtensions());
  return defaultSchema;
}

/**
 * Parses page HTML as the editor loads it. The HTML is parsed in an inert
 * document: nothing in it runs or loads (an `onerror` on an image, say).
 */
export function htmlToDoc(schema: Schema, html: string): PMNode {
  return PMDOMParser.fromSchema(schema).parse(elementFromString(html));
}

/**
 * Parses page HTML with its white space as written, as the page editor
 * loads stored text: a parse that folds it would lose the space that ends a
 * cut paragraph ("bar " + "baz" would read "barbaz"). Our own serializer
 * writes no white space of its own between elements.
 */
export function htmlToDocKeepingSpaces(schema: Schema, html: string): PMNode {
  return PMDOMParser.fromSchema(schema).parse(elementFromString(html), { preserveWhitespace: true });
}

/**
 * Page HTML as a page editor shows and saves it after loading it: what
 * tells two stored texts apart for the user.
 */
export function reloadedHtml(html: string): string {
  const schema = pageSchema();
  return docToHtml(schema, htmlToDocKeepingSpaces(schema, html || '<p></p>'));
}

/**
 * Serialises a document's top-level blocks the way the editor's own HTML
 * output does.
 */
export function docToHtml(schema: Schema, doc: PMNode): string {
  const container = document.implementation.createHTMLDocument('').createElement('div');
  container.appendChild(DOMSerializer.fromSchema(schema).serializeFragment(doc.content, { document: container.ownerDocument }));
  return container.innerHTML;
}

/**
 * Positions just after each word (with the white space that follows it) of
 * a text block starting at `base`. Words are found per text child, so a
 * word whose letters carry different marks counts as two.
 */
export function wordEnds(block: PMNode, base: number): number[] {
  const ends: number[] = [];
  block.forEach((child, offset) => {
    const start = base + 1 + offset;
    if (!child.isText) {
      ends.push(start + child.nodeSize);
      return;
    }
    for (const match of (child.text ?? '').matchAll(/\S+\s*/g)) {
      ends.push(start + match.index + match[0].length);
    }
  });
  return ends;
}

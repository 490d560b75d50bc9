// Test support: a page schema and a document builder for the pagination tests.
import { Extension, getSchema } from '@tiptap/core';
import { DOMParser as PMDOMParser, DOMSerializer, type Node as PMNode } from '@tiptap/pm/model';
import { TableKit } from '@tiptap/extension-table';
import StarterKit from '@tiptap/starter-kit';

const flag = (name: string) => ({
  default: null,
  parseHTML: (element: HTMLElement) => (element.getAttribute(name) ? true : null),
  renderHTML: (attrs: Record<string, unknown>) => (attrs[name === 'data-cont' ? 'cont' : 'ovf'] ? { [name]: '1' } : {}),
});

const marks = Extension.create({
  name: 'testContinuation',
  addGlobalAttributes: () => [
    { types: ['paragraph'], attributes: { cont: flag('data-cont') } },
    {
      types: ['paragraph', 'heading', 'blockquote', 'codeBlock', 'horizontalRule', 'bulletList', 'orderedList', 'table'],
      attributes: { ovf: flag('data-ovf') },
    },
  ],
});

export const testExtensions = [StarterKit.configure({ heading: { levels: [1, 2, 3] }, link: false }), TableKit, marks];
export const schema = getSchema(testExtensions);

/// Parses like the editor does; `keepSpaces` keeps runs of white space as typed.
export function doc(html: string, keepSpaces = false): PMNode {
  const box = document.createElement('div');
  box.innerHTML = html;
  return PMDOMParser.fromSchema(schema).parse(box, keepSpaces ? { preserveWhitespace: 'full' } : {});
}

export function html(node: PMNode): string {
  const box = document.createElement('div');
  box.append(DOMSerializer.fromSchema(schema).serializeFragment(node.content, { document }));
  return box.innerHTML;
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

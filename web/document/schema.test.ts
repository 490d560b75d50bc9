import { describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import type { Node as PMNode, Schema } from '@tiptap/pm/model';
import { docToHtml, htmlToDoc, pageSchema, wordEnds } from './schema';
import { pageExtensions } from '../editor/pageExtensions';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const roundTrip = (html: string) => docToHtml(pageSchema(), htmlToDoc(pageSchema(), html));

// The serializer sets inline styles through the CSS object model, so the engine
// writes them in its own normal form; expected texts go through the same road.
function normalized(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const el of template.content.querySelectorAll<HTMLElement>('[style]')) el.style.cssText = el.getAttribute('style')!;
  return template.innerHTML;
}

describe('page HTML', () => {
  it.each([
    ['empty page', '', '<p></p>'],
    ['highlight', '<p><mark data-highlight="#A8F0A0">x</mark></p>', '<p><mark data-highlight="#A8F0A0" style="background-color: #A8F0A0">x</mark></p>'],
    ['highlight of a word colour', '<p><mark data-highlight="red">x</mark></p>', '<p><mark data-highlight="#fff176" style="background-color: #fff176">x</mark></p>'],
    ['bare mark', '<p><mark>x</mark></p>', '<p><mark data-highlight="#fff176" style="background-color: #fff176">x</mark></p>'],
    ['continuation of any value', '<p data-cont="0">rest</p>', '<p data-cont="1">rest</p>'],
    ['continuation of a word cut by a page break', '<p data-cont="in-word">rest</p>', '<p data-cont="in-word">rest</p>'],
    ['empty continuation', '<p data-cont="">rest</p>', '<p>rest</p>'],
    ['overflow on a heading', '<h2 data-ovf="yes">t</h2><p></p>', '<h2 data-ovf="1">t</h2><p></p>'],
    ['overflow on a list', '<ul data-ovf="1"><li><p>a</p></li></ul>', '<ul data-ovf="1"><li><p>a</p></li></ul>'],
    ['no continuation on headings', '<h1 data-cont="1">t</h1>', '<h1>t</h1>'],
    [
      'picture without width',
      `<figure data-pageimage="1" data-ovf="1"><img src="${PNG}" height="100"></figure>`,
      `<figure data-ovf="1" src="${PNG}" width="240" height="100" data-pageimage="1" class="pn-figure" style="height:128px"><img src="${PNG}" width="240" height="100" alt="Picture" draggable="false" style="width:240px;height:100px"></figure>`,
    ],
    [
      'short picture, unrounded size kept',
      `<figure data-pageimage="1"><img src="${PNG}" width="50.6" height="20"></figure>`,
      `<figure src="${PNG}" width="50.6" height="20" data-pageimage="1" class="pn-figure" style="height:32px"><img src="${PNG}" width="51" height="20" alt="Picture" draggable="false" style="width:51px;height:20px"></figure>`,
    ],
    ['picture from the web', '<figure data-pageimage="1"><img src="https://example.com/a.png"></figure>', '<p></p>'],
    ['figure that is not a picture', '<figure><p>caption</p></figure>', '<p>caption</p>'],
    ['script and handlers', '<p onclick="x()">a<script>bad()</script></p><img src="x" onerror="bad()">', '<p>a</p>'],
  ])('%s', (_name, html, expected) => {
    expect(roundTrip(html)).toBe(normalized(expected));
  });

  it('parses without running handlers or loading anything', () => {
    const before = document.body.innerHTML;
    htmlToDoc(pageSchema(), '<img src="nowhere" onerror="document.body.dataset.ran=1"><p>a</p>');
    expect(document.body.innerHTML).toBe(before);
    expect(document.body.dataset.ran).toBeUndefined();
  });

  it('matches the live editor output and keeps continuation only on the first block', () => {
    const html = '<p data-cont="1">a</p><p data-cont="1">b</p><table><tbody><tr><td><p>c</p></td></tr></tbody></table>';
    const editor = new Editor({ extensions: pageExtensions(), content: html });
    expect(docToHtml(editor.schema, editor.state.doc)).toBe(editor.getHTML());
    editor.commands.setTextSelection(1);
    const out = editor.getHTML();
    expect(out.match(/data-cont/g)).toHaveLength(1);
    expect(out.startsWith('<p data-cont="1">a</p><p>b</p>')).toBe(true);
    expect(out.endsWith('</table><p></p>')).toBe(true);
    editor.destroy();
  });

  it('sets and clears a highlight, falling back for a bad colour', () => {
    const editor = new Editor({ extensions: pageExtensions(), content: '<p>word</p>' });
    editor.chain().setTextSelection({ from: 1, to: 5 }).setHighlight('blue').run();
    expect(editor.getHTML()).toBe(normalized('<p><mark data-highlight="#fff176" style="background-color: #fff176">word</mark></p>'));
    editor.chain().setTextSelection({ from: 1, to: 5 }).unsetHighlight().run();
    expect(editor.getHTML()).toBe('<p>word</p>');
    editor.destroy();
  });
});

describe('wordEnds', () => {
  const schema = pageSchema();
  const text = (t: string, bold = false) => schema.text(t, bold ? [schema.marks.bold.create()] : []);
  const p = (...children: PMNode[]) => schema.nodes.paragraph.create(null, children);
  it.each([
    ['words and blanks', p(text('hello  you world')), [8, 12, 17]],
    ['blanks only', p(text('   ')), []],
    ['leading blanks go with the first word', p(text('  ab c')), [6, 7]],
    ['a word split by marks counts twice', p(text('ha', true), text('lf')), [3, 5]],
    ['line break', p(text('a'), schema.nodes.hardBreak.create(), text('b')), [2, 3, 4]],
    ['empty paragraph', p(), []],
  ])('%s', (_name, block, expected) => {
    expect(wordEnds(block, 0)).toEqual(expected);
  });

  it('counts from the block start', () => {
    expect(wordEnds(p(text('ab')), 10)).toEqual([13]);
  });
});

describe('the page editor and the stored page', () => {
  // What decides how HTML is read and written: each type, its attributes'
  // defaults and the elements it takes.
  const shape = (schema: Schema) =>
    [...Object.values(schema.nodes), ...Object.values(schema.marks)].map((type) => ({
      name: type.name,
      attrs: Object.fromEntries(Object.entries(type.spec.attrs ?? {}).map(([name, spec]) => [name, spec.default])),
      parse: type.spec.parseDOM?.map((rule) => ('tag' in rule ? rule.tag : rule.style)),
    }));

  it('share one schema, write a picture alike, and only the editor gives it its buttons', () => {
    const html = `<p>a</p><figure data-pageimage="1"><img src="${PNG}" width="100" height="50"></figure><p></p>`;
    const editor = new Editor({ extensions: pageExtensions(), content: html });
    expect(shape(editor.schema)).toEqual(shape(pageSchema()));
    expect(editor.getHTML()).toBe(roundTrip(html));
    expect(editor.view.dom.querySelectorAll('figure.pn-figure .pn-fix, figure.pn-figure .pn-grip')).toHaveLength(2);
    expect(roundTrip(html)).not.toContain('pn-fix');
    editor.destroy();
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { undoDepth } from '@tiptap/pm/history';
import { pageExtensions } from '../pageExtensions';
import { captureHeldText, startTypingHold } from '../typingHold';
import { prependOverflow, pullBack, receiveOverflow, type FlowPage, type PageFlow } from './flow';
import { schema } from './testing';

// jsdom lays nothing out: every length is 0, so words always fit and whole
// blocks never find room. That is enough for what these tests look at.
const editors: Editor[] = [];
function pageEditor(content: string): Editor {
  const page = document.createElement('div');
  page.className = 'page';
  const wrap = page.appendChild(document.createElement('div'));
  wrap.className = 'editor-wrap';
  document.body.append(page);
  const editor = new Editor({ element: wrap, extensions: pageExtensions(), content });
  editors.push(editor);
  return editor;
}
afterEach(() => {
  editors.splice(0).forEach((e) => e.destroy());
  document.body.replaceChildren();
});

describe('receiving overflow', () => {
  it.each([
    [
      'rejoins the paragraph it continues',
      '<p data-cont="1" data-ovf="1">baz qux</p>',
      '<p data-cont="1" data-ovf="1">bar </p>',
      '<p data-cont="1" data-ovf="1">bar baz qux</p>',
    ],
    [
      'rejoins it with one space when the moved part lost the one it ended in',
      '<p data-cont="1" data-ovf="1">baz qux</p>',
      '<p data-cont="1" data-ovf="1">bar</p>',
      '<p data-cont="1" data-ovf="1">bar baz qux</p>',
    ],
    [
      'goes before text typed on the page',
      '<p>typed</p>',
      '<p data-cont="1" data-ovf="1">bar </p>',
      '<p data-cont="1" data-ovf="1">bar </p><p>typed</p>',
    ],
    [
      'keeps whole blocks whole',
      '<p data-cont="1" data-ovf="1">baz</p>',
      '<ul data-ovf="1"><li><p>item</p></li></ul><p data-ovf="1">bar </p>',
      '<ul data-ovf="1"><li><p>item</p></li></ul><p data-ovf="1">bar baz</p>',
    ],
  ])('%s, in a live editor and in a record alike', (_name, page, html, expected) => {
    const editor = pageEditor(page);
    receiveOverflow(editor, html, 9, false);
    expect(editor.getHTML()).toBe(expected);
    // One editor event of its own, which the journal pairs with the cut.
    expect(undoDepth(editor.state)).toBe(1);
    expect(prependOverflow(schema, html, page)).toBe(expected);
  });

  it.each([
    ['after a space that ended the moved text', '<p data-cont="1" data-ovf="1">bar </p>', 'bar xybaz'],
    // A word typed at the end of a page whose paragraph goes on on the next
    // one: the space put in at the join stays after the word being typed.
    ['right after a word being typed, before the space of the join', '<p data-cont="1" data-ovf="1">Xylop</p>', 'Xylopxy baz'],
  ])('puts the caret %s and types the held keys there', (_name, moved, text) => {
    const editor = pageEditor('<p data-cont="1" data-ovf="1">baz</p>');
    startTypingHold('left', () => {});
    captureHeldText('left', 'xy');
    receiveOverflow(editor, moved, 1, true);
    expect(editor.getText()).toBe(text);
  });
});

describe('pulling back from a page that is not on screen', () => {
  function setUp(written: boolean) {
    const left = pageEditor('<p>aaa</p>');
    const next: FlowPage = { id: 'next', contentHTML: '<p data-cont="1" data-ovf="1">bbb ccc</p><p>typed</p>' };
    const writes: string[] = [];
    const flow: PageFlow = {
      page: { id: 'left', contentHTML: '' },
      onOverflow: () => {},
      getNext: () => ({ page: next, editor: null }),
      writePageText: async (_id, expected, html, along) => {
        expect(expected).toBe(next.contentHTML);
        if (written) writes.push(html, `${along?.pageId}: ${along?.html}`);
        return written;
      },
    };
    return { left, flow, writes };
  }

  it('writes the page once without the pulled words, together with this page holding them', async () => {
    const { left, flow, writes } = setUp(true);
    expect(pullBack(left, flow, { join: false })).toBe(true);
    expect(left.getText()).toBe('aaa bbb ccc');
    await expect.poll(() => writes).toEqual(['<p>typed</p>', 'left: <p>aaa bbb ccc</p>']);
    expect(left.getText()).toBe('aaa bbb ccc');
  });

  it('gives the pulled words back when the page changed since it was read', async () => {
    const { left, flow } = setUp(false);
    expect(pullBack(left, flow, { join: false })).toBe(true);
    left.commands.insertContentAt(1, 'new ');
    await expect.poll(() => left.getText()).toBe('new aaa');
  });
});

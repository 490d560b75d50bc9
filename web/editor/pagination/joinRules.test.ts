import { Editor } from '@tiptap/core';
import { Transform } from '@tiptap/pm/transform';
import { describe, expect, it } from 'vitest';
import { pageExtensions } from '../pageExtensions';
import { prependOverflow, receiveOverflow } from './flow';
import { planOverflow } from './overflowPlan';
import { pullRounds } from './pullRounds';
import { doc, fakePage, html, schema } from './testing';

// A paragraph cut by page breaks and joined again, by text arriving from the
// page before or by pull-back, reads exactly as it was written.

const LONG_WORD = 'abcdefghij'.repeat(10);
const CJK = '这是一个很长的中文段落用于测试分页'.repeat(4);
const URL = 'see https://example.com/a/very/long/path/to/a/page?with=query&and=more#end now';

/** The first paragraph of page HTML: its text and its continuation mark. */
function firstParagraph(source: string) {
  const box = document.createElement('div');
  box.innerHTML = source;
  const p = box.firstElementChild!;
  return { text: doc(source, true).firstChild!.textContent, cont: p.getAttribute('data-cont') };
}

/** `text` on one page, cut at character `at`; the cut and what stays. */
function cutAt(source: string, at: number) {
  const d = doc(source, true);
  const plan = planOverflow(d, 1 + at, 0)!;
  return { plan, left: html(new Transform(d).delete(plan.cut, d.content.size).doc) };
}

function liveEditor(content: string): Editor {
  return new Editor({ extensions: pageExtensions(), content, parseOptions: { preserveWhitespace: true } });
}

describe('a paragraph cut twice and joined again', () => {
  it.each([
    // name, text, first cut, second cut (characters), the continuation mark
    ['a latin word longer than a line', `start ${LONG_WORD}Z`, 90, 60, 'in-word'],
    ['a cut at white space', 'alpha bravo charlie delta echo foxtrot golf', 19, 11, '1'],
    ['CJK text, which has no spaces', CJK, 50, 21, 'in-word'],
    ['a long URL', URL, 60, 30, 'in-word'],
    ['mixed scripts in one word', `Tokyo東京タワーtowerとタワー${LONG_WORD}`, 40, 12, 'in-word'],
  ])('%s', (_name, text, first, second, mark) => {
    const one = cutAt(`<p>${text}</p>`, first);
    expect(firstParagraph(one.plan.html).cont).toBe(mark);
    const two = cutAt(one.left, second);
    expect(firstParagraph(two.plan.html).cont).toBe(mark);
    const leftText = doc(two.left, true).textContent;

    // The second piece arrives on the page that holds the first one.
    const arrived = prependOverflow(schema, two.plan.html, one.plan.html);
    expect(leftText + firstParagraph(arrived).text).toBe(text);
    expect(firstParagraph(arrived).cont).toBe(mark);
    const editor = liveEditor(one.plan.html);
    receiveOverflow(editor, two.plan.html, 1, false);
    expect(editor.getHTML()).toBe(arrived);
    editor.destroy();

    // Room again: everything comes back, or as much as fits.
    for (const rows of [100, Math.ceil(leftText.length / 10) + 1]) {
      const page = fakePage(two.left, rows);
      const next = new Transform(doc(arrived, true));
      pullRounds(page, next, false);
      expect(page.doc.textContent + (next.doc.firstChild!.attrs.cont ? next.doc.firstChild!.textContent : '')).toBe(text);
    }
  });
});

describe('a paragraph whose end was edited before its continuation joins it', () => {
  it.each([
    ['the space of a cut at white space deleted', '<p>aaa</p>', '<p data-cont="1" data-ovf="1">bbb ccc</p>', 'aaa bbb ccc'],
    ['a word typed after a cut at white space', '<p>aaa Xyz</p>', '<p data-cont="1" data-ovf="1">bbb</p>', 'aaa Xyz bbb'],
    ['letters typed at a cut inside a word', '<p>abcX</p>', '<p data-cont="in-word" data-ovf="1">def ghi</p>', 'abcXdef ghi'],
  ])('%s', (_name, left, right, joined) => {
    const page = fakePage(left, 100);
    pullRounds(page, new Transform(doc(right, true)), false);
    expect(page.doc.textContent).toBe(joined);
    const moved = left.replace('<p>', '<p data-ovf="1">');
    expect(firstParagraph(prependOverflow(schema, moved, right)).text).toBe(joined);
  });
});

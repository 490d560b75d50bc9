import { describe, expect, it } from 'vitest';
import { history, redo, undo } from '@tiptap/pm/history';
import { EditorState } from '@tiptap/pm/state';
import { Slice } from '@tiptap/pm/model';
import { cutTransaction } from './handOver';
import { planOverflow } from './overflowPlan';
import { doc, posOf, schema } from './testing';

// Two pages as plain editor states with their own undo histories; the
// second stands for a live editor or for a stored record alike.
function pages(left: string, right: string) {
  let a = EditorState.create({ schema, doc: doc(left), plugins: [history()] });
  let b = EditorState.create({ schema, doc: doc(right), plugins: [history()] });
  return {
    typeAtStart(text: string) {
      a = a.apply(a.tr.insertText(text, 1));
    },
    overflowAfter(marker: string) {
      const plan = planOverflow(a.doc, posOf(a.doc, marker) - 1, 1)!;
      a = a.apply(cutTransaction(a, plan.cut));
      const moved = doc(plan.html).content;
      b = b.apply(b.tr.replace(0, 0, new Slice(moved, 0, 0)).setMeta('addToHistory', false));
    },
    undoLeft: () => undo(a, (tr) => (a = a.apply(tr))),
    redoLeft: () => redo(a, (tr) => (a = a.apply(tr))),
    text: () => [a.doc.textContent, b.doc.textContent].join('|'),
  };
}

describe('undo and redo after an overflow', () => {
  it.each([['undo'], ['undo then redo']])('never brings moved text back twice (%s)', (steps) => {
    const p = pages('<p>stays here moved words</p>', '<p>next</p>');
    p.typeAtStart('new ');
    p.overflowAfter('moved');
    expect(p.text()).toBe('new stays here |moved wordsnext');
    p.undoLeft();
    if (steps.includes('redo')) p.redoLeft();
    const all = p.text();
    expect(all.match(/moved words/g) ?? []).toHaveLength(1);
    expect(all).toContain('stays here');
  });
});

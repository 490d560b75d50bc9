import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { SpreadSelection } from './extensions/spreadSelection';
import { pageExtensions } from './pageExtensions';
import {
  applyToSpreadSelection,
  deleteSpreadSelection,
  getSpreadSelection,
  setSpreadSelection,
  spreadSelectionContent,
} from './spreadSelection';

vi.mock('../undo/journal', () => ({ runAsUndoGroup: (fn: () => Promise<unknown>) => fn() }));

const editors: Editor[] = [];
function page(content: string): Editor {
  const editor = new Editor({ element: document.createElement('div'), extensions: [...pageExtensions(), SpreadSelection], content });
  editors.push(editor);
  return editor;
}
afterEach(() => {
  setSpreadSelection(null);
  editors.splice(0).forEach((e) => e.destroy());
});

const painted = (editor: Editor) => Array.from(editor.view.dom.querySelectorAll('.spread-sel'), (e) => e.textContent).join('');

// Left "<p>one two</p>": "two" is 5..8. Right "<p>three four</p>": "three" is 1..6.
function spread() {
  const left = page('<p>one two</p>');
  const right = page('<p>three four</p>');
  setSpreadSelection([
    { editor: left, from: 5, to: 8 },
    { editor: right, from: 1, to: 6 },
  ]);
  return { left, right };
}

describe('selection across the spread', () => {
  it('stores nothing for empty ranges and clears the earlier painting', () => {
    const { left, right } = spread();
    expect([painted(left), painted(right)]).toEqual(['two', 'three']);
    setSpreadSelection([{ editor: left, from: 3, to: 3 }]);
    expect(getSpreadSelection()).toBeNull();
    expect([painted(left), painted(right)]).toEqual(['', '']);
  });

  it('gives both pieces as HTML one after the other and as text joined by a line break', () => {
    spread();
    expect(spreadSelectionContent()).toEqual({ html: '<p>two</p><p>three</p>', text: 'two\nthree' });
  });

  it('deletes both pieces and puts the caret where the first began', async () => {
    const { left, right } = spread();
    const target = await deleteSpreadSelection();
    expect(target).toBe(left);
    expect([left.getText(), right.getText()]).toEqual(['one ', ' four']);
    expect(left.state.selection.from).toBe(5);
    expect(getSpreadSelection()).toBeNull();
  });

  it('formats both pieces and stays painted', () => {
    const { left, right } = spread();
    expect(applyToSpreadSelection((chain) => chain.setBold())).toBe(true);
    expect([left.getHTML(), right.getHTML()]).toEqual(['<p>one <strong>two</strong></p>', '<p><strong>three</strong> four</p>']);
    expect([painted(left), painted(right)]).toEqual(['two', 'three']);
  });

  it.each([
    ['a list put around the text', (chain: ReturnType<Editor['chain']>) => chain.toggleBulletList()],
    ['a picture put before it', (chain: ReturnType<Editor['chain']>) => chain.insertContentAt(1, '😀 ')],
  ])('follows its text when %s moves it, so a later delete takes the right text', async (_name, command) => {
    const { left, right } = spread();
    applyToSpreadSelection(command);
    expect([painted(left), painted(right)]).toEqual(['two', 'three']);
    await deleteSpreadSelection();
    expect([left.getText(), right.getText()].join('|')).not.toMatch(/two|three/);
    expect([left.getText(), right.getText()].join('|')).toMatch(/one [^]*\|[^]* four/);
  });

  it('ends on both pages when either page is typed into', async () => {
    const { left, right } = spread();
    right.commands.insertContentAt(right.state.doc.content.size - 1, '!');
    await Promise.resolve();
    expect(getSpreadSelection()).toBeNull();
    expect([painted(left), painted(right)]).toEqual(['', '']);
  });
});

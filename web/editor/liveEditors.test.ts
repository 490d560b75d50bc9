import { Editor } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import { afterEach, describe, expect, it } from 'vitest';
import { liveEditorOf, registerLiveEditor } from './liveEditors';

const made: Editor[] = [];
const editor = () => {
  const e = new Editor({ element: document.createElement('div'), extensions: [StarterKit], content: '<p>x</p>' });
  made.push(e);
  return e;
};
afterEach(() => made.splice(0).forEach((e) => e.destroy()));

describe('the registry of live page editors', () => {
  it('keeps a newer editor of a page when the older one goes after it came', () => {
    const [older, newer] = [editor(), editor()];
    const olderGoes = registerLiveEditor('p1', older);
    const newerGoes = registerLiveEditor('p1', newer);
    olderGoes();
    expect(liveEditorOf('p1')).toBe(newer);
    newerGoes();
    expect(liveEditorOf('p1')).toBeNull();
  });

  it('gives no editor that is destroyed, nor one of another page', () => {
    const e = editor();
    const goes = registerLiveEditor('p2', e);
    expect(liveEditorOf('p3')).toBeNull();
    e.destroy();
    expect(liveEditorOf('p2')).toBeNull();
    goes();
  });
});

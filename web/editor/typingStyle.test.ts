import { describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import type { TypingStyle } from '../platform/AppContext';
import { pageExtensions } from './pageExtensions';
import { applyTypingStyle, rememberTypingStyle } from './typingStyle';

const BIG = '<p><span style="font-size: 24px; color: #aa0000">big</span></p>';

describe('typing style', () => {
  it('carries the style at the caret over to an empty line of another page', () => {
    const holder: { current: TypingStyle } = { current: {} };
    const from = new Editor({ extensions: pageExtensions(), content: BIG });
    from.commands.setTextSelection(3);
    rememberTypingStyle(from, holder);
    expect(holder.current).toEqual({ fontSize: '24px', color: '#aa0000' });

    const to = new Editor({ extensions: pageExtensions(), content: '<p>plain</p><p></p>' });
    to.commands.setTextSelection(8);
    applyTypingStyle(to, holder.current);
    to.commands.insertContent('more');
    expect(to.getHTML()).toBe('<p>plain</p><p><span style="font-size: 24px; color: rgb(170, 0, 0);">more</span></p>');
    from.destroy();
    to.destroy();
  });

  it('keeps the style when the caret is in an empty line, and styles no line with text', () => {
    const holder: { current: TypingStyle } = { current: { fontFamily: 'Caveat' } };
    const editor = new Editor({ extensions: pageExtensions(), content: '<p></p><p>text</p>' });
    editor.commands.setTextSelection(1);
    rememberTypingStyle(editor, holder);
    expect(holder.current).toEqual({ fontFamily: 'Caveat' });
    editor.commands.setTextSelection(4);
    applyTypingStyle(editor, holder.current);
    expect(editor.state.storedMarks).toBeNull();
    editor.commands.setTextSelection(4);
    rememberTypingStyle(editor, holder);
    expect(holder.current).toEqual({});
    editor.destroy();
  });
});

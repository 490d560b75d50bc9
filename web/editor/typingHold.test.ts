import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { pageExtensions } from './pageExtensions';
import {
  captureHeldKey,
  captureHeldText,
  continueTypingHold,
  feedTypingHold,
  placeCaret,
  releaseTypingHold,
  startTypingHold,
  typeText,
} from './typingHold';

const key = (key: string, init: KeyboardEventInit = {}) => new KeyboardEvent('keydown', { key, ...init });

afterEach(() => {
  releaseTypingHold();
  vi.useRealTimers();
});

describe('typing hold', () => {
  it('keeps text and keys of the held page only, and gives them to whoever releases', () => {
    startTypingHold('a', () => {});
    expect(captureHeldText('b', 'x')).toBe(false);
    expect(captureHeldText('a', 'ab')).toBe(true);
    expect(captureHeldKey('a', key('Enter'), 'before')).toBe(true);
    expect(captureHeldKey('a', key('Enter', { shiftKey: true }), 'before')).toBe(false);
    expect(captureHeldKey('a', key('Enter', { shiftKey: true }), 'after')).toBe(true);
    captureHeldText('a', 'cd');
    expect(captureHeldKey('a', key('Backspace'), 'after')).toBe(true);
    expect(captureHeldKey('a', key('ArrowLeft'), 'after')).toBe(false);
    expect(releaseTypingHold()).toBe('ab\n\nc');
    expect(releaseTypingHold()).toBe('');
    expect(captureHeldText('a', 'x')).toBe(false);
  });

  it('gives the text back to its page after 5 s, and a new hold drops the old text', () => {
    vi.useFakeTimers();
    const back: string[] = [];
    startTypingHold('a', (t) => back.push(`a:${t}`));
    captureHeldText('a', 'lost');
    startTypingHold('a', (t) => back.push(`b:${t}`));
    captureHeldText('a', 'kept');
    vi.advanceTimersByTime(4999);
    expect(back).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(back).toEqual(['b:kept']);
    expect(releaseTypingHold()).toBe('');
  });
});

describe('a hold carried across a turn', () => {
  it('keeps what was held and its page, takes keys that reached no editor, and carries text given back', () => {
    vi.useFakeTimers();
    expect(feedTypingHold(key('x'))).toBe(false);
    startTypingHold('a', () => {});
    captureHeldText('a', 'ab');
    const back: string[] = [];
    continueTypingHold('b', (t) => back.push(t));
    expect(captureHeldText('a', 'c')).toBe(true);
    const fed = ['d', 'Enter', 'e', 'Backspace', 'f', 'ArrowLeft', 'Shift'].map((k) => feedTypingHold(key(k)));
    expect(fed).toEqual([true, true, true, true, true, false, false]);
    expect(feedTypingHold(key('z', { ctrlKey: true }))).toBe(false);
    vi.advanceTimersByTime(5000);
    expect(back).toEqual(['abcd\nf']);
    continueTypingHold('b', () => {}, back[0]);
    feedTypingHold(key('g'));
    expect(releaseTypingHold()).toBe('abcd\nfg');
  });
});

describe('typeText and placeCaret', () => {
  it('types lines as blocks at the caret', () => {
    const editor = new Editor({ extensions: pageExtensions(), content: '<p>ab</p><p>z</p>' });
    placeCaret(editor, 99);
    expect(editor.state.selection.from).toBe(6);
    placeCaret(editor, 3);
    typeText(editor, 'c\n\nd<b>');
    expect(editor.getHTML()).toBe('<p>abc</p><p></p><p>d&lt;b&gt;</p><p>z</p>');
    editor.destroy();
  });
});

import type { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import { TYPING_HOLD_FALLBACK_MS } from './constants';

/**
 * Keystrokes kept while a cut moves the caret's own text to a page that is
 * not on screen yet; the page that takes the caret types them. One record for
 * the whole application, outliving page editors.
 */
const typingHold = {
  hold: false,
  fromPageId: null as string | null,
  text: '',
  timer: null as ReturnType<typeof setTimeout> | null,
};

/**
 * Starts holding the keys typed on `pageId`. If no page takes them within
 * the fallback time, `fallback` gets them back. Replaces an earlier hold and
 * drops its text.
 */
export function startTypingHold(pageId: string, fallback: (text: string) => void): void {
  if (typingHold.timer !== null) clearTimeout(typingHold.timer);
  typingHold.hold = true;
  typingHold.fromPageId = pageId;
  typingHold.text = '';
  typingHold.timer = setTimeout(() => {
    typingHold.timer = null;
    if (!typingHold.hold) return;
    const text = typingHold.text;
    typingHold.hold = false;
    typingHold.text = '';
    if (text) fallback(text);
  }, TYPING_HOLD_FALLBACK_MS);
}

/** Ends the hold and gives what it held ("" when none was on). */
export function releaseTypingHold(): string {
  if (typingHold.timer !== null) clearTimeout(typingHold.timer);
  typingHold.timer = null;
  const text = typingHold.hold ? typingHold.text : '';
  typingHold.hold = false;
  typingHold.text = '';
  return text;
}

/** Whether keys are being held for a page that is to take the caret. */
export const typingHeld = (): boolean => typingHold.hold;

function holding(pageId: string): boolean {
  return typingHold.hold && typingHold.fromPageId === pageId;
}

/** Text input on `pageId` while its keys are held: kept, not edited. */
export function captureHeldText(pageId: string, text: string): boolean {
  if (!holding(pageId)) return false;
  typingHold.text += text;
  return true;
}

const hasModifier = (e: KeyboardEvent) => e.ctrlKey || e.altKey || e.shiftKey || e.metaKey;

/**
 * Keys on `pageId` while its keys are held. Plain Enter is taken before the
 * page-start keys, Backspace and modified Enter after them (`stage`).
 */
export function captureHeldKey(pageId: string, event: KeyboardEvent, stage: 'before' | 'after'): boolean {
  if (!holding(pageId)) return false;
  if (stage === 'before') {
    if (event.key !== 'Enter' || hasModifier(event) || event.isComposing) return false;
    typingHold.text += '\n';
    return true;
  }
  if (event.key === 'Backspace') {
    typingHold.text = Array.from(typingHold.text).slice(0, -1).join('');
    return true;
  }
  if (event.key === 'Enter') {
    typingHold.text += '\n';
    return true;
  }
  return false;
}

/** The caret at `position` (limited to the document) and the focus in the editor. */
export function placeCaret(editor: Editor, position: number): void {
  if (editor.isDestroyed) return;
  const { state, view } = editor;
  const pos = Math.min(Math.max(position, 1), state.doc.content.size);
  view.dispatch(state.tr.setSelection(Selection.near(state.doc.resolve(pos), -1)));
  view.focus();
}

/**
 * Types held text at the caret: a line break splits the block as Enter does,
 * the rest goes in as plain text with the marks at the caret.
 */
export function typeText(editor: Editor, text: string): void {
  if (editor.isDestroyed || !text) return;
  const chain = editor.chain();
  text.split('\n').forEach((part, i) => {
    if (i > 0) chain.splitBlock();
    if (part)
      chain.command(({ tr }) => {
        tr.insertText(part);
        return true;
      });
  });
  chain.run();
}

/**
 * Holds keys from now on, keeping what an earlier hold already took and the
 * page it holds them on (else `pageId`); `fallback` gets the text if no page
 * takes it in time.
 * `carried` goes in front of what is held.
 */
export function continueTypingHold(pageId: string, fallback: (text: string) => void, carried = ''): void {
  const [text, from] = typingHold.hold ? [typingHold.text, typingHold.fromPageId ?? pageId] : ['', pageId];
  startTypingHold(from, fallback);
  typingHold.text = carried + text;
}

/**
 * A key that reached no editor while keys are held (a turn took the focus
 * away): text, Enter and Backspace go into the hold as on the page. True
 * when the key was taken.
 */
export function feedTypingHold(event: KeyboardEvent): boolean {
  if (!typingHold.hold || event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return false;
  if (event.key === 'Enter' && !event.shiftKey) typingHold.text += '\n';
  else if (event.key === 'Backspace' && !event.shiftKey) typingHold.text = Array.from(typingHold.text).slice(0, -1).join('');
  else if (Array.from(event.key).length === 1) typingHold.text += event.key;
  else return false;
  return true;
}

import type { Editor } from '@tiptap/core';
import type { TypingStyle } from '../platform/AppContext';

const STYLE_KEYS = ['fontSize', 'fontFamily', 'color'] as const;

/**
 * Keeps the text style at the caret, so that it carries over to the next
 * empty line (here or on another page). Only a caret in a block with content
 * tells what the style is.
 */
export function rememberTypingStyle(editor: Editor, holder: { current: TypingStyle }): void {
  const { selection } = editor.state;
  if (!selection.empty || selection.$from.parent.content.size === 0) return;
  const attributes = editor.getAttributes('textStyle');
  const style: TypingStyle = {};
  for (const key of STYLE_KEYS) if (attributes[key]) style[key] = attributes[key];
  holder.current = style;
}

/**
 * Sets the kept style as the style of what is typed next, when the caret
 * stands in an empty block.
 */
export function applyTypingStyle(editor: Editor, style: TypingStyle): void {
  if (editor.isDestroyed) return;
  const { selection } = editor.state;
  if (!selection.empty || selection.$from.parent.content.size !== 0) return;
  const attributes: TypingStyle = {};
  for (const key of STYLE_KEYS) if (style[key]) attributes[key] = style[key];
  if (Object.keys(attributes).length > 0) editor.commands.setMark('textStyle', attributes);
}

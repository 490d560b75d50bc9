import { DOMSerializer, type Fragment, type Schema } from '@tiptap/pm/model';
import { CONT_IN_WORD } from '../../document/extensions/continuation';
import type { ContinuationMark } from './joinRules';

/** What a cut hands to the following page. */
export interface OverflowPiece {
  html: string;
  blocks: number;
}

/**
 * Serialises the cut-off blocks with every top-level element marked as
 * overflow and the first as a continuation (`continuation`) when a
 * paragraph was split.
 */
export function overflowHtml(schema: Schema, content: Fragment, continuation: ContinuationMark | false): OverflowPiece {
  const box = document.createElement('div');
  box.append(DOMSerializer.fromSchema(schema).serializeFragment(content, { document }));
  const elements = Array.from(box.children);
  if (continuation && elements[0]) elements[0].setAttribute('data-cont', continuation === CONT_IN_WORD ? CONT_IN_WORD : '1');
  for (const element of elements) element.setAttribute('data-ovf', '1');
  return { html: box.innerHTML, blocks: content.childCount };
}

/**
 * True when the HTML shows any text: something is left after removing tags,
 * non-breaking-space entities and white space.
 */
export function hasVisibleText(html: string): boolean {
  return html.replace(/<[^>]*>/g, '').replace(/&nbsp;/g, '').trim() !== '';
}

// Test support: jsdom lays nothing out, so page editors get a layout of
// their own here. A page holds `rows` lines of `width` characters; each
// top-level block starts a line and wraps at spaces, like the engine does
// with short words. The flow functions measure it through the same DOM and
// view calls they use on a real page.
import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { DEFAULT_LINE_UNIT } from './constants';

const UNIT = DEFAULT_LINE_UNIT;

interface Laid {
  rows: number;
  width: number;
}
const layouts = new WeakMap<Element, Laid>();

/** For each character of `text`, the line it lands on. */
function wrapLines(text: string, width: number): number[] {
  const lines: number[] = [];
  let line = 0;
  let used = 0;
  for (const match of text.matchAll(/\s*\S*\s*/g)) {
    const token = match[0];
    if (!token) continue;
    const visible = token.trimEnd().length;
    if (used > 0 && used + visible > width) {
      line++;
      used = 0;
    }
    for (let i = 0; i < token.length; i++) lines.push(line);
    used += token.length;
  }
  return lines;
}

function blockLines(block: PMNode, width: number): number {
  if (!block.isTextblock) {
    let n = 0;
    block.forEach((child) => (n += blockLines(child, width)));
    return Math.max(1, n);
  }
  const lines = wrapLines(block.textContent, width);
  return lines.length ? lines[lines.length - 1] + 1 : 1;
}

/** The first line of each top-level block, and the total after the last. */
function blockStarts(doc: PMNode, width: number): number[] {
  const starts = [0];
  doc.forEach((block) => starts.push(starts[starts.length - 1] + blockLines(block, width)));
  return starts;
}

/** The line of the character after `pos` (of the last one at a block's end). */
function lineAt(doc: PMNode, pos: number, width: number): number {
  const starts = blockStarts(doc, width);
  const $pos = doc.resolve(Math.max(0, Math.min(pos, doc.content.size)));
  if ($pos.depth === 0) return starts[Math.min($pos.index(0), doc.childCount)];
  const index = $pos.index(0);
  const block = doc.child(index);
  if (!block.isTextblock || $pos.depth !== 1) return starts[index];
  const lines = wrapLines(block.textContent, width);
  const offset = Math.min($pos.parentOffset, lines.length - 1);
  return starts[index] + (offset >= 0 ? lines[offset] : 0);
}

const rect = (top: number, bottom: number) =>
  ({ top, bottom, left: 0, right: 100, width: 100, height: bottom - top, x: 0, y: top, toJSON: () => ({}) }) as DOMRect;

function editorOf(element: Element): Editor | null {
  const dom = element.closest('.ProseMirror') as (Element & { editor?: Editor }) | null;
  return dom?.editor ?? null;
}

let installed = false;

function install() {
  if (installed) return;
  installed = true;
  const original = Element.prototype.getBoundingClientRect;
  Element.prototype.getBoundingClientRect = function (this: Element) {
    const wrap = this.classList.contains('editor-wrap') ? layouts.get(this) : undefined;
    if (wrap) return rect(0, wrap.rows * UNIT);
    const editor = editorOf(this);
    const laid = editor ? layouts.get(editor.view.dom.closest('.editor-wrap')!) : undefined;
    if (!editor || !laid) return original.call(this);
    const { doc } = editor.view.state;
    const starts = blockStarts(doc, laid.width);
    if (this === editor.view.dom) return rect(0, starts[starts.length - 1] * UNIT);
    const index = Array.prototype.indexOf.call(editor.view.dom.children, this);
    if (index < 0 || index >= doc.childCount) return original.call(this);
    return rect(starts[index] * UNIT, starts[index + 1] * UNIT);
  };
}

/** A page editor on a page of `rows` lines of `width` characters. */
export function laidOutEditor(make: (element: HTMLElement) => Editor, rows: number, width: number): Editor {
  install();
  const page = document.createElement('div');
  page.className = 'page';
  const wrap = page.appendChild(document.createElement('div'));
  wrap.className = 'editor-wrap';
  document.body.append(page);
  layouts.set(wrap, { rows, width });
  const editor = make(wrap);
  const { view } = editor;
  view.coordsAtPos = (pos: number) => {
    const line = lineAt(view.state.doc, pos, width);
    return { top: line * UNIT, bottom: (line + 1) * UNIT, left: 0, right: 0 };
  };
  return editor;
}

/** The editor and its page element go. */
export function removeLaidOut(editor: Editor) {
  const page = editor.view.dom.closest('.page');
  editor.destroy();
  page?.remove();
}

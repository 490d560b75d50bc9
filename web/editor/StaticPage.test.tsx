import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { StaticPage } from './StaticPage';
import { wrapFloatStyle } from './WrapFloats';
import type { Notebook, Page, Shape } from '../data/types';
import { pageRecord } from '../test/pageRecord';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const page = (changes: Partial<Page> = {}): Page => pageRecord({ pageNumber: 2, contentHTML: '<p>hello</p>', ...changes });

const shape = (changes: Partial<Shape>): Shape => ({
  id: 's',
  kind: 'rectangle',
  x: 0,
  y: 0,
  width: 100,
  height: 50,
  color: '#2a2a2a',
  wrap: true,
  ...changes,
});

const notebook: Notebook = { id: 'n1', title: '', owner: '', startDate: '', theme: 'classic', createdAt: 0, updatedAt: 0 };

let root: Root | null = null;
let host: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

function render(p: Page, plain = false) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(createElement(StaticPage, { page: p, side: 'left', notebook, plain })));
  return host.firstElementChild as HTMLElement;
}

describe('StaticPage', () => {
  it('shows the text without scripts or event handlers', () => {
    const el = render(page({ contentHTML: '<p onclick="bad()">hi<img src="x" onerror="bad()"></p><script>bad()</script>' }));
    const text = el.querySelector('.tiptap-content .ProseMirror')!;
    expect(text.querySelector('script')).toBeNull();
    expect(text.innerHTML).not.toMatch(/on(click|error)/);
    expect(text.textContent).toBe('hi');
  });

  it.each([
    ['page 1 with nothing stored', { pageNumber: 1 }, ['page-date', 'page-title-static'], false],
    ['a later page without details', {}, [], false],
    ['rows hidden by flags', { pageNumber: 1, showDate: false, showTitle: false, showTags: false }, [], false],
    ['tags shown with tags', { tags: ['a', 'b'] }, [], true],
  ])('%s', (_name, changes, rows, tagsRow) => {
    const el = render(page(changes));
    expect([...el.querySelectorAll('.page-meta-row')].map((r) => r.classList[1])).toEqual(rows);
    expect(el.querySelector('.page-tags-static')?.textContent ?? null).toBe(tagsRow ? 'a, b' : null);
  });

  it('keeps the text one row shorter when tags show but there are none', () => {
    const el = render(page({ showTags: true }));
    expect(el.querySelector('.page-body')!.classList.contains('has-tags')).toBe(true);
    expect(el.querySelector('.page-tags-row')).toBeNull();
  });

  it('draws a plain page without paper lines and an unknown shape as a triangle', () => {
    const el = render(page({ shapes: [shape({ kind: 'blob' as Shape['kind'] })] }), true);
    expect(el.className).toBe('page left plain');
    expect(el.querySelector('.paper-lines')).toBeNull();
    expect(el.querySelector('polygon')!.getAttribute('points')).toBe('50,4 96,96 4,96');
  });
});

describe('wrap floats', () => {
  it.each([
    ['right of the middle', shape({ x: 300, y: 200 }), 'right', 100 + 16 + 116, 0 + 200 - 37 - 8],
    ['left of the middle', shape({ x: 100, y: 200 }), 'left', 100 + 16 + 36, 155],
    ['above the column', shape({ x: 40, y: 10 }), 'left', 116, 0],
  ])('%s', (_name, sh, float, width, marginTop) => {
    const style = wrapFloatStyle(sh, 37);
    expect(style).toMatchObject({ float, width, height: 66, marginTop });
  });
});

import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { Page, SearchHit } from '../../../data/types';

// Each run of the search answers when the test says so.
const runs: { query: string; answer: (hits: SearchHit[]) => void; fail: () => void }[] = [];
vi.mock('../../../data/pages', () => ({
  searchNotebook: (_id: string, query: string) =>
    new Promise<SearchHit[]>((resolve, reject) => runs.push({ query, answer: resolve, fail: () => reject(new Error('x')) })),
}));
const { SearchDialog } = await import('./NavigationDialogs');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  runs.length = 0;
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<SearchDialog notebookId="n" onGo={() => undefined} onClose={() => undefined} />));
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const hit = (pageNumber: number, title: string, date = ''): SearchHit => ({
  page: { id: `p${pageNumber}`, pageNumber, title, date } as Page,
  snippet: `…${title}…`,
});

function type(text: string) {
  const input = container.querySelector<HTMLInputElement>('.search-input')!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const shown = () => [...container.querySelectorAll('.results button strong')].map((e) => e.textContent);
const count = () => container.querySelector('.panel p.dim')?.textContent;

it('shows only the answer of the latest run, however late an earlier one arrives', async () => {
  type('p');
  type('pl');
  await act(async () => runs[1].answer([hit(2, 'Plans')]));
  expect(shown()).toEqual(['Plans']);
  await act(async () => runs[0].answer([hit(1, 'Paris'), hit(2, 'Plans')]));
  expect(shown()).toEqual(['Plans']);
  expect(count()).toBe('1 result');
});

it('counts the results on screen, shows "Untitled" and a page line without a date, and shows nothing after a failure', async () => {
  type('a');
  await act(async () => runs[0].answer([hit(3, ''), hit(4, 'Dated', '')]));
  expect(shown()).toEqual(['Untitled', 'Dated']);
  expect(count()).toBe('2 results');
  expect(container.querySelector('.results button .dim')?.textContent).toBe(' · Page 3');
  type('ab');
  await act(async () => runs[1].fail());
  expect(shown()).toEqual([]);
  expect(count()).toBe('0 results');
});

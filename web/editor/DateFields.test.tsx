import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { DateFields } from './DateFields';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

function mount(value: string, handedOut: string[]) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  const render = (v: string) =>
    act(() => root!.render(createElement(DateFields, { value: v, onChange: (d) => handedOut.push(d), ariaLabel: 'Entry date' })));
  render(value);
  return render;
}

const box = (part: string) => host.querySelector<HTMLInputElement>(`.date-field-${part}`)!;
const shown = () => ['day', 'month', 'year'].map((p) => box(p).value);

// React listens for input events and reads the value through the native setter.
function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('DateFields', () => {
  it('shows a stored date as written and nothing for another form', () => {
    const render = mount('2024-03-05', []);
    expect(shown()).toEqual(['05', '03', '2024']);
    expect(box('day').getAttribute('aria-label')).toBe('Entry date day');
    render('05.03.2024');
    expect(shown()).toEqual(['', '', '']);
  });

  it('moves on by itself and hands out only a complete date', () => {
    const out: string[] = [];
    mount('', out);
    type(box('day'), '31');
    expect(document.activeElement).toBe(box('month'));
    type(box('month'), '02');
    expect(document.activeElement).toBe(box('year'));
    type(box('year'), '202');
    expect(out).toEqual([]);
    type(box('year'), '2024');
    expect(out).toEqual(['2024-02-31']);
  });

  it('keeps what was typed while it is the source, re-splits a value changed elsewhere', () => {
    const out: string[] = [];
    const render = mount('2024-03-05', out);
    type(box('day'), '7');
    expect(out).toEqual(['2024-03-07']);
    render('2024-03-07');
    expect(shown()).toEqual(['7', '03', '2024']);
    render('2023-12-24');
    expect(shown()).toEqual(['24', '12', '2023']);
  });

  it('drops letters, hands out "" when all boxes are cleared and nothing when one is', () => {
    const out: string[] = [];
    mount('2024-03-05', out);
    type(box('day'), 'ab');
    expect(box('day').value).toBe('');
    expect(out).toEqual([]);
    type(box('month'), '');
    type(box('year'), '');
    expect(out).toEqual(['']);
  });

  it('goes back a box on Backspace in an empty box', () => {
    mount('', []);
    box('year').focus();
    act(() => {
      box('year').dispatchEvent(new KeyboardEvent('keydown', { key: 'Backspace', bubbles: true }));
    });
    expect(document.activeElement).toBe(box('month'));
  });
});

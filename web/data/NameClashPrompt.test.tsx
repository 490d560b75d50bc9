import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NameClashDialog } from './NameClashPrompt';
import { askNameClash, createClashMemo } from './nameClash';
import type { ClashChoice, ClashInfo } from './types';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<NameClashDialog />));
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const info = (title: string, extra: Partial<ClashInfo> = {}): ClashInfo => ({
  title,
  numbered: `${title} (1)`,
  identical: false,
  ...extra,
});

const dialog = () => container.querySelector('[role="dialog"]');
const heading = () => container.querySelector('h2')?.textContent;
const checkbox = () => container.querySelector<HTMLInputElement>('input[type="checkbox"]');
const button = (text: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent?.startsWith(text)) as HTMLButtonElement;

async function ask(question: ClashInfo, memo = createClashMemo()): Promise<{ answer: Promise<ClashChoice> }> {
  let answer!: Promise<ClashChoice>;
  await act(async () => {
    answer = askNameClash(question, memo);
  });
  return { answer };
}

describe('NameClashDialog', () => {
  it('shows nothing until asked, then the texts with their curly quotes', async () => {
    expect(container.innerHTML).toBe('');
    await ask(info('Trip', { numbered: 'Trip (2)', identical: true }));
    const backdrop = container.firstElementChild!;
    expect(backdrop.className).toBe('modal-backdrop clash-backdrop');
    expect(backdrop.getAttribute('role')).toBe('presentation');
    expect(dialog()!.getAttribute('aria-modal')).toBe('true');
    expect(dialog()!.getAttribute('aria-label')).toBe('A notebook with this name already exists');
    expect(heading()).toBe('A notebook called \u201cTrip\u201d already exists');
    expect(container.querySelector('p.dim')!.textContent).toBe(
      'The one already here has exactly the same pages, so this is probably a duplicate.',
    );
    expect(button('Add').textContent).toBe('Add it as \u201cTrip (2)\u201d');
    expect(button('Add').className).toBe('btn primary');
    expect(button('Skip').textContent).toBe('Skip it');
    expect(checkbox()).toBeNull();
  });

  it.each([
    [undefined, null],
    [0, null],
    [1, 'Do the same for the rest (up to 1 more notebook)'],
    [4, 'Do the same for the rest (up to 4 more notebooks)'],
  ])('with %s remaining shows the box %j', async (remaining, text) => {
    await ask(info('Trip', { remaining }));
    expect(container.querySelector('p.dim')!.textContent).toBe(
      'The pages are different, so this may be another notebook that happens to have the same name.',
    );
    expect(container.querySelector('label.check')?.textContent ?? null).toBe(text);
  });

  it('queues questions, answers them in order and clears the box for the next', async () => {
    const memo = createClashMemo();
    const first = await ask(info('One', { remaining: 2 }), memo);
    const second = await ask(info('Two', { remaining: 1 }), createClashMemo());
    expect(heading()).toContain('One');
    act(() => checkbox()!.click());
    expect(checkbox()!.checked).toBe(true);
    act(() => button('Skip').click());
    await expect(first.answer).resolves.toBe('skip');
    expect(memo.remembered).toBe('skip');
    expect(heading()).toContain('Two');
    expect(checkbox()!.checked).toBe(false);
    act(() => button('Add').click());
    await expect(second.answer).resolves.toBe('add');
    expect(container.innerHTML).toBe('');
    // The remembered answer decides the rest of that batch without a prompt.
    await expect(askNameClash(info('Three'), memo)).resolves.toBe('skip');
    expect(container.innerHTML).toBe('');
  });

  it('cannot be dismissed by a click beside it', async () => {
    await ask(info('Trip'));
    act(() => (container.firstElementChild as HTMLElement).click());
    expect(dialog()).not.toBeNull();
  });

  it('answers every pending question with "skip" when unmounted, and "add" afterwards', async () => {
    const shown = await ask(info('One'));
    const queued = await ask(info('Two'));
    act(() => root.unmount());
    await expect(shown.answer).resolves.toBe('skip');
    await expect(queued.answer).resolves.toBe('skip');
    await expect(askNameClash(info('Three'), createClashMemo())).resolves.toBe('add');
    root = createRoot(container);
  });
});

import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { AppProvider, useApp } from './AppContext';
import type { AppContextValue } from './AppContext';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function mount(tree: () => React.ReactNode) {
  const container = document.createElement('div');
  const root = createRoot(container);
  act(() => root.render(tree()));
  const unmount = () => act(() => root.unmount());
  unmount.rerender = () => act(() => root.render(tree()));
  return unmount;
}

describe('the application context', () => {
  let seen: AppContextValue[] = [];
  const Probe = () => {
    seen.push(useApp());
    return null;
  };
  afterEach(() => {
    seen = [];
    localStorage.clear();
  });

  it('merges pen changes and keeps its identity while nothing changes', () => {
    const unmount = mount(() => (
      <AppProvider>
        <Probe />
      </AppProvider>
    ));
    const first = seen.at(-1)!;
    expect(first.pen).toEqual({ tool: 'off', size: 3, color: '#2a2a2a' });
    act(() => first.setPen({ size: 7 }));
    const after = seen.at(-1)!;
    expect(after.pen).toEqual({ tool: 'off', size: 7, color: '#2a2a2a' });
    const renders = seen.length;
    unmount.rerender();
    expect(seen.length).toBe(renders + 1);
    expect(seen.at(-1)).toBe(after);
    unmount();
  });

  it('tracks saves into saveState', async () => {
    const unmount = mount(() => (
      <AppProvider>
        <Probe />
      </AppProvider>
    ));
    let finish!: () => void;
    const save = new Promise<void>((r) => (finish = r));
    act(() => void seen.at(-1)!.trackSave(save));
    expect(seen.at(-1)!.saveState).toBe('saving');
    await act(async () => {
      finish();
      await save;
    });
    expect(seen.at(-1)!.saveState).toBe('saved');
    unmount();
  });

  it.each([
    ['1', true],
    ['0', false],
    ['yes', false],
    [null, false],
  ])('reads reduceMotion %j as %s and stores changes as "1"/"0"', (stored, on) => {
    if (stored !== null) localStorage.setItem('reduceMotion', stored);
    const unmount = mount(() => (
      <AppProvider>
        <Probe />
      </AppProvider>
    ));
    expect(seen.at(-1)!.reduceMotion).toBe(on);
    act(() => seen.at(-1)!.setReduceMotion(!on));
    expect(localStorage.getItem('reduceMotion')).toBe(on ? '0' : '1');
    unmount();
  });

  it('refuses to be read outside its provider', () => {
    expect(() => mount(() => <Probe />)).toThrow('useApp outside provider');
  });
});

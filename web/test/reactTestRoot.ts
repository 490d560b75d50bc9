// A React root in the test document for component tests, and the waits
// they share.
import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  readonly container: HTMLDivElement;
  render(element: ReactElement): void;
}

/**
 * A container in the document with its root, made before each test of the
 * calling file and unmounted and removed after it.
 */
export function useTestRoot(): TestRoot {
  let container!: HTMLDivElement;
  let root!: Root;
  beforeEach(() => {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  });
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });
  return {
    get container() {
      return container;
    },
    render: (element) => act(() => root.render(element)),
  };
}

/**
 * Lets React commit between looks, while stand-ins and the database answer,
 * until `check` holds; fails when it never does.
 */
export async function untilCommitted(check: () => unknown): Promise<void> {
  for (let i = 0; i < 200 && !check(); i++) await act(() => new Promise((resolve) => setTimeout(resolve, 5)));
  expect(check()).toBeTruthy();
}

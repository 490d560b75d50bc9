import { useEffect, useRef, useState } from 'react';
import type { KeyboardEvent as ReactKeyboardEvent } from 'react';
import { ARROW_STEP, ARROW_STEP_SHIFT } from './constants';
import { isTextTarget } from './isTextTarget';
import type { DragFields, Placed } from './useObjectDrag';

const DIRECTIONS: Record<string, readonly [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

type Moved = Required<Pick<DragFields, 'x' | 'y'>>;

/** What the element of a focusable object needs to be moved with the arrow keys. */
export interface ArrowKeys {
  onKeyDown: (event: ReactKeyboardEvent<HTMLElement>) => void;
  onKeyUp: (event: ReactKeyboardEvent<HTMLElement>) => void;
  onBlur: () => void;
}

/**
 * Moving a layer's objects with the arrow keys while one of them has the
 * focus. A held key repeats; the position is shown at once and stored when the
 * key is let go (or the object loses the focus), so one press or one hold is
 * one change of the page. `store` settles once the page holds the position or
 * the write failed, and reports a failure itself.
 */
export function useArrowMove<T extends Placed>(store: (object: T, fields: Moved) => Promise<void>) {
  const [overrides, setOverrides] = useState<ReadonlyMap<string, Moved>>(new Map());
  const pending = useRef(new Map<string, { object: T; fields: Moved }>());
  const latestStore = useRef(store);
  latestStore.current = store;

  const show = (id: string, fields: Moved | null) =>
    setOverrides((map) => {
      const next = new Map(map);
      if (fields) next.set(id, fields);
      else next.delete(id);
      return next;
    });

  const settle = (id: string) => {
    const moved = pending.current.get(id);
    if (!moved) return;
    pending.current.delete(id);
    // The moved position stays shown until the page holds it, so the object
    // does not jump back for a moment; a later move keeps its own.
    void latestStore.current(moved.object, moved.fields).finally(() =>
      setOverrides((map) => {
        if (map.get(id) !== moved.fields) return map;
        const next = new Map(map);
        next.delete(id);
        return next;
      }),
    );
  };

  useEffect(() => {
    const all = pending.current;
    return () => {
      for (const { object, fields } of all.values()) void latestStore.current(object, fields);
      all.clear();
    };
  }, []);

  /** The handlers for `object` as drawn. */
  const keysFor = (object: T): ArrowKeys => ({
    onKeyDown: (event) => {
      const direction = DIRECTIONS[event.key];
      if (!direction || event.ctrlKey || event.metaKey || event.altKey || isTextTarget(event.target)) return;
      event.preventDefault();
      const step = event.shiftKey ? ARROW_STEP_SHIFT : ARROW_STEP;
      const from = pending.current.get(object.id)?.fields ?? { x: object.x, y: object.y };
      const fields = { x: from.x + direction[0] * step, y: from.y + direction[1] * step };
      pending.current.set(object.id, { object, fields });
      show(object.id, fields);
    },
    onKeyUp: (event) => {
      if (DIRECTIONS[event.key]) settle(object.id);
    },
    onBlur: () => settle(object.id),
  });

  return { arrowOverrides: overrides, keysFor };
}

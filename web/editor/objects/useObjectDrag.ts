import { useEffect, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import {
  facingPagePoint,
  markDragSource,
  pointerAngle,
  resizedSize,
  rotationFrom,
  zoomOf,
  type DragMode,
  type Point,
  type ResizeKind,
} from './geometry';

const OBJECT_SELECTOR = '.placed-image, .placed-shape';

/** What every placed object has. */
export interface Placed {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
}

export type DragFields = Partial<Pick<Placed, 'x' | 'y' | 'width' | 'height' | 'rotation'>>;

export interface ObjectDragOptions<T extends Placed> {
  resizeKind: (object: T) => ResizeKind;
  select: (id: string) => void;
  /** Whether a move may end on the facing page. */
  hasFacingPage: () => boolean;
  /** The object was dropped on the facing page at `point` (its new top-left). */
  onDropOnFacing: (object: T, fields: DragFields, point: Point) => void;
  /** The drag ended on this page having changed `fields`. */
  onStore: (object: T, fields: DragFields) => void;
}

/**
 * Moving, resizing and turning a layer's objects with a pointer. Nothing is
 * stored while dragging: the changed fields are laid over the object as an
 * override until the pointer lets go.
 */
export function useObjectDrag<T extends Placed>(options: ObjectDragOptions<T>) {
  const [overrides, setOverrides] = useState<ReadonlyMap<string, DragFields>>(new Map());
  const dragging = useRef(new Set<string>());
  // Ends every drag in progress without storing, when the layer goes.
  const cleanups = useRef(new Set<() => void>());
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    const all = cleanups.current;
    return () => {
      for (const cleanup of [...all]) cleanup();
    };
  }, []);

  const setOverride = (id: string, fields: DragFields | null) =>
    setOverrides((map) => {
      const next = new Map(map);
      if (fields) next.set(id, fields);
      else next.delete(id);
      return next;
    });

  /** Starts a drag of `object` (as drawn) from a pointer press on `element`. */
  const startDrag = (event: ReactPointerEvent<HTMLElement>, object: T, mode: DragMode) => {
    if (dragging.current.has(object.id) || event.button > 0) return;
    event.preventDefault();
    event.stopPropagation();
    const element = event.currentTarget;
    const pointerId = event.pointerId;
    dragging.current.add(object.id);
    latest.current.select(object.id);
    // The press keeps its default from the text below, so the object takes
    // the keys itself: Delete now acts on it, not on the page's caret.
    element.closest<HTMLElement>(OBJECT_SELECTOR)?.focus({ preventScroll: true });
    try {
      element.setPointerCapture(pointerId);
    } catch {
      // the drag goes on without capture
    }
    const pageElement = element.closest('.page');
    const box = element.closest(OBJECT_SELECTOR)?.getBoundingClientRect();
    if (!pageElement || !box) {
      dragging.current.delete(object.id);
      return;
    }
    const zoom = zoomOf(pageElement);
    const start = { x: event.clientX, y: event.clientY };
    const ratio = object.width / object.height || 1;
    const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    const kind = latest.current.resizeKind(object);
    const unmark = mode === 'move' ? markDragSource(pageElement) : () => {};
    let last = start;
    let fields: DragFields = {};

    const onMove = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      // Engines also report moves of a pointer that stays put: a press and
      // release in place stores nothing.
      if (Object.keys(fields).length === 0 && e.clientX === start.x && e.clientY === start.y) return;
      last = { x: e.clientX, y: e.clientY };
      const dx = (e.clientX - start.x) / zoom;
      const dy = (e.clientY - start.y) / zoom;
      if (mode === 'move') fields = { x: object.x + dx, y: object.y + dy };
      else if (mode === 'resize') fields = resizedSize(kind, object, dx, dy, ratio);
      else fields = { rotation: rotationFrom(pointerAngle(centre, last), e.shiftKey) };
      setOverride(object.id, fields);
    };
    const cleanup = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onEnd);
      window.removeEventListener('pointercancel', onEnd);
      element.removeEventListener('lostpointercapture', onEnd);
      cleanups.current.delete(cleanup);
      dragging.current.delete(object.id);
      unmark();
    };
    function onEnd(e: PointerEvent) {
      if (e.pointerId !== pointerId) return;
      cleanup();
      setOverride(object.id, null);
      const o = latest.current;
      const point = mode === 'move' && o.hasFacingPage() ? facingPagePoint(pageElement!, last, zoom) : null;
      if (point) o.onDropOnFacing(object, fields, point);
      else if (Object.keys(fields).length > 0) o.onStore(object, fields);
    }
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onEnd);
    window.addEventListener('pointercancel', onEnd);
    element.addEventListener('lostpointercapture', onEnd);
    cleanups.current.add(cleanup);
  };

  return { overrides, startDrag };
}

import { clampNoteSize } from '../../data/values';
import type { ShapeKind } from '../../data/types';
import { PAGE_WIDTH } from '../constants';
import { LINE_MIN_HEIGHT, NOTE_OVERFLOW_SLACK, PICTURE_MIN_WIDTH, ROTATE_STEP, SHAPE_MIN_SIZE } from './constants';

export interface Point {
  x: number;
  y: number;
}

export type DragMode = 'move' | 'resize' | 'rotate';

/** What a resize follows: a picture keeps its ratio, a note its bounds. */
export type ResizeKind = 'picture' | ShapeKind;

const RADIANS = Math.PI / 180;

/** The vector (x, y) turned by `degrees` (clockwise on screen). */
export function rotateVector(x: number, y: number, degrees: number): Point {
  const r = degrees * RADIANS;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  return { x: x * cos - y * sin, y: x * sin + y * cos };
}

/** The direction from `centre` to `point` in degrees, 0 straight up. */
export function pointerAngle(centre: Point, point: Point): number {
  return Math.atan2(point.y - centre.y, point.x - centre.x) / RADIANS + 90;
}

/** A rotation from 0 up to 360 for the angle; Shift snaps to 15° steps. */
export function rotationFrom(angle: number, snap: boolean): number {
  const a = snap ? Math.round(angle / ROTATE_STEP) * ROTATE_STEP : angle;
  return ((a % 360) + 360) % 360;
}

/**
 * The size after a resize drag of (dx, dy) page pixels, measured along the
 * object's own axes.
 */
export function resizedSize(
  kind: ResizeKind,
  start: { width: number; height: number; rotation?: number },
  dx: number,
  dy: number,
  ratio: number,
): { width: number; height: number } {
  const turned = rotateVector(dx, dy, -(start.rotation ?? 0));
  if (kind === 'picture') {
    const width = Math.max(PICTURE_MIN_WIDTH, start.width + turned.x);
    return { width, height: width / ratio };
  }
  if (kind === 'note') {
    return { width: clampNoteSize(start.width + turned.x), height: clampNoteSize(start.height + turned.y) };
  }
  return {
    width: Math.max(SHAPE_MIN_SIZE, start.width + turned.x),
    height: Math.max(kind === 'line' ? LINE_MIN_HEIGHT : SHAPE_MIN_SIZE, start.height + turned.y),
  };
}

/**
 * The height a note grows to when its text overflows by `overflow` pixels,
 * or null when it stays: notes grow up to their largest size, never shrink.
 */
export function grownNoteHeight(height: number, overflow: number): number | null {
  if (overflow <= NOTE_OVERFLOW_SLACK) return null;
  const grown = clampNoteSize(height + overflow);
  return grown > height ? grown : null;
}

/**
 * The point in page pixels, on the other page of the spread, under client
 * point (x, y); null when the point is not over it or there is no such page.
 */
export function facingPagePoint(pageElement: Element, client: Point, zoom: number): Point | null {
  const half = pageElement.closest('.half');
  const spread = half?.closest('.spread');
  if (!half || !spread) return null;
  const other = Array.from(spread.querySelectorAll(':scope > .half')).find((h) => h !== half);
  const page = other?.querySelector('.page');
  if (!page) return null;
  const rect = page.getBoundingClientRect();
  if (client.x < rect.left || client.x > rect.right || client.y < rect.top || client.y > rect.bottom) return null;
  return { x: (client.x - rect.left) / zoom, y: (client.y - rect.top) / zoom };
}

/**
 * Raises the page's half above the facing one and lets objects show past
 * the page's edge while one is dragged; returns the undoing function.
 */
export function markDragSource(pageElement: Element): () => void {
  const half = pageElement.closest('.half');
  pageElement.classList.add('drag-source');
  half?.classList.add('drag-source');
  return () => {
    pageElement.classList.remove('drag-source');
    half?.classList.remove('drag-source');
  };
}

/** The view's zoom of a page element: its on-screen width over its own. */
export const zoomOf = (pageElement: Element) => pageElement.getBoundingClientRect().width / PAGE_WIDTH || 1;

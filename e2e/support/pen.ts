// Real pen, mouse and touch input through the DevTools protocol, in page
// pixels of one page of the harness or the notebook view.

/** Sends one DevTools command (Playwright's and Puppeteer's sessions both fit). */
export type SendCommand = (method: string, params: Record<string, unknown>) => Promise<unknown>;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const PAGE_WIDTH = 560;

/** The screen point of page point (x, y) on a page shown in `box`. */
export const onScreen = (box: Box, x: number, y: number) => ({
  x: box.left + (x * box.width) / PAGE_WIDTH,
  y: box.top + (y * box.width) / PAGE_WIDTH,
});

export interface StrokeOptions {
  pointerType?: 'pen' | 'mouse';
  force?: number;
}

/** Presses at the first point, moves through the others and lifts at the last. */
export async function stroke(send: SendCommand, box: Box, points: [number, number][], options: StrokeOptions = {}) {
  const { pointerType = 'pen', force = 0.5 } = options;
  const at = (i: number) => onScreen(box, points[i][0], points[i][1]);
  const common = { pointerType, force, button: 'left' };
  await send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at(0), pointerType, force: 0 });
  await send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at(0), ...common, buttons: 1, clickCount: 1 });
  for (let i = 1; i < points.length; i++) {
    await send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at(i), ...common, buttons: 1 });
  }
  await send('Input.dispatchMouseEvent', {
    type: 'mouseReleased',
    ...at(points.length - 1),
    ...common,
    buttons: 0,
    clickCount: 1,
  });
}

/**
 * A finger touching at the first point and moving through the others;
 * `lift` false leaves it down.
 */
export async function touch(send: SendCommand, box: Box, points: [number, number][], lift = true) {
  const at = (i: number) => [{ ...onScreen(box, points[i][0], points[i][1]), id: 1 }];
  await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let i = 1; i < points.length; i++) await send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
  if (lift) await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

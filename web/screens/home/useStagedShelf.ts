import { startTransition, useEffect, useState } from 'react';
import { SHELF_GAP_PX, SHELF_ITEM_HEIGHT_PX, SHELF_ITEM_WIDTH_PX, SHELF_MAX_WIDTH_PX } from './constants';

/**
 * At most as many covers as the window can show from the shelf's top, with
 * a row to spare.
 */
function coversOnScreen(): number {
  const columns = Math.max(1, Math.floor((Math.min(window.innerWidth, SHELF_MAX_WIDTH_PX) + SHELF_GAP_PX) / SHELF_ITEM_WIDTH_PX));
  const rows = Math.ceil(window.innerHeight / SHELF_ITEM_HEIGHT_PX) + 1;
  return columns * rows;
}

/**
 * The shelf as it is shown: when the notebooks are first read, the covers a
 * window can show come first and the rest join once that frame is painted,
 * in a render that gives way to the user's input, so that a long shelf
 * paints its top as soon as a short one would. Every later list shows
 * whole.
 */
export function useStagedShelf<T>(list: readonly T[], loaded: boolean): readonly T[] {
  const [whole, setWhole] = useState(false);
  useEffect(() => {
    if (!loaded || whole) return;
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => startTransition(() => setWhole(true)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [loaded, whole]);
  if (whole) return list;
  const first = coversOnScreen();
  return list.length > first ? list.slice(0, first) : list;
}

import { useLayoutEffect, useState, type RefObject } from 'react';

/**
 * The page y where the text column starts: the body top plus the column's
 * offset in the page body (the date and title rows above it), measured
 * before every paint.
 */
export function useWrapTop(bodyTop: number, column: RefObject<HTMLElement | null>): number {
  const [wrapTop, setWrapTop] = useState(bodyTop);
  useLayoutEffect(() => {
    const el = column.current;
    const next = bodyTop + (el ? el.offsetTop : 0);
    if (next !== wrapTop) setWrapTop(next);
  });
  return wrapTop;
}

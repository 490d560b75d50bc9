import type { CSSProperties } from 'react';
import { COLUMN_LEFT, COLUMN_RIGHT, PAGE_MIDDLE_X, WRAP_MARGIN_X, WRAP_MARGIN_Y } from './constants';
import type { Shape } from '../data/types';

/**
 * The float a wrapping shape puts into the text column, reaching from the
 * shape to the column's edge so that the text flows around it. The column
 * edges are those of margin inset 0 whatever the notebook's inset.
 */
export function wrapFloatStyle(sh: Shape, wrapTop: number): CSSProperties {
  const left = sh.x + sh.width / 2 < PAGE_MIDDLE_X;
  const reach = left ? Math.max(0, sh.x - COLUMN_LEFT) : Math.max(0, COLUMN_RIGHT - (sh.x + sh.width));
  return {
    float: left ? 'left' : 'right',
    clear: 'none',
    width: sh.width + WRAP_MARGIN_X + reach,
    height: sh.height + 2 * WRAP_MARGIN_Y,
    marginTop: Math.max(0, sh.y - wrapTop - WRAP_MARGIN_Y),
  };
}

/** `wrapTop`: the page y where the text column starts. */
export function WrapFloats({ shapes, wrapTop }: { shapes: Shape[]; wrapTop: number }) {
  return (
    <>
      {shapes
        .filter((sh) => sh.wrap)
        .map((sh) => (
          <div key={sh.id} className="wrap-float" aria-hidden="true" style={wrapFloatStyle(sh, wrapTop)} />
        ))}
    </>
  );
}

import type { ReactNode } from 'react';
import { HEART_PATH, SHAPE_POLYGONS } from './constants';
import type { Shape, StickyNote } from '../data/types';
import { noteFillOrDefault } from '../data/values';

// Outlines stay 3 px wide whatever the box size.
const STROKE = {
  fill: 'none',
  strokeWidth: 3,
  strokeLinejoin: 'round',
  vectorEffect: 'non-scaling-stroke',
} as const;

function Outline({ sh }: { sh: Shape }) {
  const stroke = { ...STROKE, stroke: sh.color };
  switch (sh.kind) {
    case 'rectangle':
      return <rect x={2} y={2} width={96} height={96} {...stroke} />;
    case 'rounded':
      return <rect x={2} y={2} width={96} height={96} rx={18} {...stroke} />;
    case 'ellipse':
      return <ellipse cx={50} cy={50} rx={48} ry={48} {...stroke} />;
    case 'heart':
      return <path d={HEART_PATH} {...stroke} />;
    default:
      return <polygon points={SHAPE_POLYGONS[sh.kind] ?? SHAPE_POLYGONS.triangle} {...stroke} />;
  }
}

/** The drawing of a shape, filling a box of the shape's size. */
export function ShapeFace({ sh }: { sh: Shape }) {
  if (sh.kind === 'note') return <NoteFace sh={sh as StickyNote} />;
  if (sh.kind === 'line') return <div className="shape-line" style={{ background: sh.color }} />;
  return (
    <svg className="shape-svg" viewBox="0 0 100 100" preserveAspectRatio="none">
      <Outline sh={sh} />
    </svg>
  );
}

/** A sticky note's paper; the live shape layer passes its own grip and text. */
export function NoteFace({ sh, children }: { sh: StickyNote; children?: ReactNode }) {
  return (
    <div className="note-face" style={{ background: noteFillOrDefault(sh.fill), color: sh.color }}>
      {children ?? (
        <>
          <div className="note-grip" />
          <div className="note-text">{sh.text ?? ''}</div>
        </>
      )}
    </div>
  );
}

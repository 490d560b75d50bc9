import type { CSSProperties } from 'react';
import type { Notebook, Page } from '../../data/types';
import { StaticPage } from '../../editor/StaticPage';
import { TURN_MS } from './constants';

export type TurnDirection = 'next' | 'prev';

export interface PageTurn {
  dir: TurnDirection;
  to: number;
}

function Face({ page, side, notebook, which }: { page?: Page; side: 'left' | 'right'; notebook: Notebook; which: 'front' | 'back' }) {
  return (
    <div className={`face ${which}`}>
      {page && <StaticPage page={page} side={side} notebook={notebook} />}
      <div className="turn-shade" />
    </div>
  );
}

/**
 * The leaf that turns over the spine: the page leaving on its front, the
 * page arriving on its back.
 */
export function Flipper({ dir, front, back, notebook }: { dir: TurnDirection; front?: Page; back?: Page; notebook: Notebook }) {
  const next = dir === 'next';
  return (
    <div className={`flipper ${dir}`} style={{ '--turn-ms': `${TURN_MS}ms` } as CSSProperties}>
      <Face page={front} side={next ? 'right' : 'left'} notebook={notebook} which="front" />
      <Face page={back} side={next ? 'left' : 'right'} notebook={notebook} which="back" />
    </div>
  );
}

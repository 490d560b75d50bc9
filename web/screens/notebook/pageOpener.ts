import type { Page } from '../../data/types';
import { OPENER_SETTLE_MS, OPENER_SPREAD_STEPS, OPENER_STEP_MS, OPENER_TURN_STEPS } from './constants';
import { spreadOfPage } from './overflowQueue';

/** What the page opener reads from the view, always as it is now. */
export interface SpreadState {
  pages(): Page[] | undefined;
  current(): number;
  locked(): boolean;
  turnToSpread(spread: number): Promise<unknown>;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The undo journal's page opener: brings the spread of `pageId` on screen
 * before a step is applied to that page.
 */
export function pageOpener(view: SpreadState) {
  return async (pageId: string): Promise<void> => {
    const page = view.pages()?.find((p) => p.id === pageId);
    if (!page) return;
    const target = spreadOfPage(page.pageNumber);
    for (let i = 0; i < OPENER_TURN_STEPS && view.locked(); i++) await sleep(OPENER_STEP_MS);
    if (view.current() === target) return;
    await view.turnToSpread(target);
    for (let i = 0; i < OPENER_SPREAD_STEPS && view.current() !== target; i++) await sleep(OPENER_STEP_MS);
    await sleep(OPENER_SETTLE_MS);
  };
}

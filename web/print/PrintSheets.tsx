// The hidden sheets that printing and PDF export read: one page-sized sheet
// per notebook page, out of view until the print styles bring them back.

import { useMemo, type ReactNode, type Ref } from 'react';
import type { Notebook, Page } from '../data/types';
import { cutStoredText } from '../editor/pagination/storedFlow';
import { StaticPage } from '../editor/StaticPage';
import { MAX_SHEETS_PER_PAGE } from './constants';
import './print.css';

/**
 * How many pictures a page's sheet will hold once its object URLs exist:
 * `waitForSheets` waits for those that have not entered the document yet.
 */
export function expectedPictures(page: Page): number {
  return page.images.filter((im) => im.blob).length + (page.ink ? 1 : 0);
}

/**
 * Sheets of one notebook page: the page itself and, when its text runs past
 * its column (it was left so, or the paper changed since), further sheets
 * of the same page holding the rest, so that no word is ever cut off.
 */
export function PrintSheet({ page, notebook, plain }: { page: Page; notebook: Notebook; plain: boolean }) {
  const parts = useMemo(() => sheetParts(page, notebook), [page, notebook]);
  const side = page.pageNumber % 2 === 0 ? 'left' : 'right';
  return parts.map((part, i) => (
    <div key={i} className={`print-sheet${plain ? ' plain' : ''}`} data-pictures={expectedPictures(part)}>
      <StaticPage page={part} side={side} notebook={notebook} plain={plain} />
    </div>
  ));
}

function sheetParts(page: Page, notebook: Notebook): Page[] {
  const parts: Page[] = [];
  let part = page;
  for (let i = 0; i < MAX_SHEETS_PER_PAGE; i++) {
    const cut = cutStoredText(notebook, part, part.contentHTML);
    if (!cut?.rest.handOver) break;
    parts.push({ ...part, contentHTML: cut.keep });
    // The rest is text alone: the page's details and objects stay on its first sheet.
    part = { ...continuation(page), contentHTML: cut.rest.html };
  }
  parts.push(part);
  return parts;
}

const continuation = (page: Page): Page => ({
  ...page,
  showDate: false,
  showTitle: false,
  showTags: false,
  images: [],
  shapes: [],
  ink: null,
  bookmarked: false,
});

/**
 * The print root: it must be a direct child of the screen's top element
 * (itself a child of #root), since the print styles hide everything else
 * by that depth.
 */
export function PrintRoot({ theme, ref, children }: { theme?: string; ref?: Ref<HTMLDivElement>; children: ReactNode }) {
  return (
    <div className="print-root" aria-hidden="true" data-theme={theme} ref={ref}>
      {children}
    </div>
  );
}

/**
 * One notebook's sheets inside a print root of several notebooks, taking
 * that notebook's paper colours without a box of its own.
 */
export function PrintNotebook({ notebook, children }: { notebook: Notebook; children: ReactNode }) {
  return (
    <div className="print-notebook" data-theme={notebook.theme}>
      {children}
    </div>
  );
}

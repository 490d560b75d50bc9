// The hidden sheets that printing and PDF export read: one page-sized sheet
// per notebook page, out of view until the print styles bring them back.

import type { ReactNode, Ref } from 'react';
import type { Notebook, Page } from '../data/types';
import { StaticPage } from '../editor/StaticPage';
import './print.css';

/// How many pictures a page's sheet will hold once its object URLs exist:
/// `waitForSheets` waits for those that have not entered the document yet.
export function expectedPictures(page: Page): number {
  return page.images.filter((im) => im.blob).length + (page.ink ? 1 : 0);
}

export function PrintSheet({ page, notebook, plain }: { page: Page; notebook: Notebook; plain: boolean }) {
  return (
    <div className={`print-sheet${plain ? ' plain' : ''}`} data-pictures={expectedPictures(page)}>
      <StaticPage page={page} side={page.pageNumber % 2 === 0 ? 'left' : 'right'} notebook={notebook} plain={plain} />
    </div>
  );
}

/// The print root: it must be a direct child of the screen's top element
/// (itself a child of #root), since the print styles hide everything else
/// by that depth.
export function PrintRoot({ theme, ref, children }: { theme?: string; ref?: Ref<HTMLDivElement>; children: ReactNode }) {
  return (
    <div className="print-root" aria-hidden="true" data-theme={theme} ref={ref}>
      {children}
    </div>
  );
}

/// One notebook's sheets inside a print root of several notebooks, taking
/// that notebook's paper colours without a box of its own.
export function PrintNotebook({ notebook, children }: { notebook: Notebook; children: ReactNode }) {
  return (
    <div className="print-notebook" data-theme={notebook.theme}>
      {children}
    </div>
  );
}

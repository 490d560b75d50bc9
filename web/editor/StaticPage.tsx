import { useRef } from 'react';
import { cleanPageHtml } from './cleanPageHtml';
import { lineUnit, pageBodyGeometry, pageStyle } from './geometry';
import { localDate } from './dateText';
import { PaperLines } from './PaperLines';
import { ShapeFace } from './ShapeFace';
import { metaVisibility } from '../data/pages';
import type { Notebook, Page, PlacedImage, Shape } from '../data/types';
import { useObjectUrl } from './useObjectUrl';
import { useWrapTop } from './useWrapTop';
import { WrapFloats } from './WrapFloats';
import './page.css';

const DATE_FORMAT: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'long', year: 'numeric' };

/**
 * A stored date written out in the reader's locale, as the calendar day it
 * names in every time zone.
 */
export function formatPageDate(date: string): string {
  return localDate(date)?.toLocaleDateString(undefined, DATE_FORMAT) ?? '';
}

/** The box of a placed object, turned about its centre. */
export const boxStyle = (o: { x: number; y: number; width: number; height: number; rotation?: number }) => ({
  left: o.x,
  top: o.y,
  width: o.width,
  height: o.height,
  transform: `rotate(${o.rotation ?? 0}deg)`,
});

export function StaticPlacedImage({ im }: { im: PlacedImage }) {
  const url = useObjectUrl(im.blob, `${im.id}:${im.blob?.size}`);
  if (!url) return null;
  return <img className="page-image" src={url} alt="" style={boxStyle(im)} />;
}

export function StaticShape({ sh }: { sh: Shape }) {
  return (
    <div className="page-shape-wrap" style={boxStyle(sh)}>
      <ShapeFace sh={sh} />
    </div>
  );
}

function StaticInk({ page }: { page: Page }) {
  const url = useObjectUrl(page.ink, `${page.id}:${page.ink?.size}`);
  if (!url) return null;
  return <img className="ink-static" src={url} alt="" />;
}

export interface StaticPageProps {
  page: Page;
  side: 'left' | 'right';
  notebook: Notebook;
  /** Plain white, without ruled paper, grain or shade. */
  plain?: boolean;
}

/**
 * A stored page drawn without an editor, on the same grid and with the same
 * classes as the live page.
 */
export function StaticPage({ page, side, notebook, plain }: StaticPageProps) {
  const unit = lineUnit(notebook);
  const column = useRef<HTMLDivElement>(null);
  const wrapTop = useWrapTop(pageBodyGeometry(unit).top, column);
  const shapes = page.shapes ?? [];
  const showTags = metaVisibility.tags(page);

  return (
    <div className={`page ${side}${plain ? ' plain' : ''}`} style={pageStyle(notebook)}>
      {!plain && <PaperLines unit={unit} show={notebook.showRuledLines ?? true} />}
      <div className={`page-body${showTags ? ' has-tags' : ''}`}>
        {metaVisibility.date(page) && <div className="page-meta-row page-date">{formatPageDate(page.date)}</div>}
        {metaVisibility.title(page) && <div className="page-meta-row page-title-static">{page.title}</div>}
        <div className="editor-wrap" ref={column}>
          <WrapFloats shapes={shapes} wrapTop={wrapTop} />
          <div className="tiptap-content">
            <div className="ProseMirror" dangerouslySetInnerHTML={{ __html: cleanPageHtml(page.contentHTML) }} />
          </div>
        </div>
      </div>
      {showTags && page.tags.length > 0 && (
        <div className="page-tags-row page-tags-static">{page.tags.join(', ')}</div>
      )}
      {shapes.map((sh) => (
        <StaticShape key={sh.id} sh={sh} />
      ))}
      {page.images.map((im) => (
        <StaticPlacedImage key={im.id} im={im} />
      ))}
      {page.ink && <StaticInk page={page} />}
      <div className="page-number">{page.pageNumber}</div>
      {page.bookmarked && <div className="ribbon" />}
      <div className="page-shade" />
    </div>
  );
}

import type { CSSProperties } from 'react';
import { BASE_LINE_UNIT } from '../document/constants';
import {
  DEFAULT_LINE_SPACING,
  DEFAULT_MARGIN_INSET,
  PAGE_BODY_TOP,
  PAGE_HEIGHT,
  PAGE_WIDTH,
  RULED_HEIGHT,
} from './constants';

/** The notebook settings the page grid follows; a `Notebook` record fits. */
export interface PageSettings {
  lineSpacing?: number;
  marginInset?: number;
  showRuledLines?: boolean;
}

export interface BodyGeometry {
  /** Page y of the first row. */
  top: number;
  rows: number;
  /** Distance from the last row to the bottom edge. */
  bottom: number;
}

/** Height of one text line, ruled row and page-detail row, in px. */
export function lineUnit(notebook: PageSettings): number {
  return BASE_LINE_UNIT * (notebook.lineSpacing ?? DEFAULT_LINE_SPACING);
}

export function marginInset(notebook: PageSettings): number {
  return notebook.marginInset ?? DEFAULT_MARGIN_INSET;
}

/** Whole rows centred in the ruled band; never fewer than one. */
export function pageBodyGeometry(unit: number): BodyGeometry {
  const rows = Math.max(1, Math.floor(RULED_HEIGHT / unit));
  const spare = RULED_HEIGHT - rows * unit;
  const top = PAGE_BODY_TOP + Math.floor(spare / 2);
  return { top, rows, bottom: PAGE_HEIGHT - top - rows * unit };
}

/** One y per row, at the row's bottom edge. */
export function ruledLineOffsets(unit: number): number[] {
  const { top, rows } = pageBodyGeometry(unit);
  return Array.from({ length: rows }, (_, r) => top + unit * (r + 1));
}

/**
 * Inline style of every `.page` element: the box and the grid variables
 * through which the stylesheet places everything.
 */
export function pageStyle(notebook: PageSettings): CSSProperties {
  const unit = lineUnit(notebook);
  const { top, bottom } = pageBodyGeometry(unit);
  return {
    width: PAGE_WIDTH,
    height: PAGE_HEIGHT,
    '--line-unit': `${unit}px`,
    '--body-top': `${top}px`,
    '--body-bottom': `${bottom}px`,
    '--margin-inset': `${marginInset(notebook)}px`,
  } as CSSProperties;
}

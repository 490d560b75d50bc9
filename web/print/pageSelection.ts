// Which pages a print or export takes.

import { htmlToText } from '../data/pages';
import type { Page } from '../data/types';

const SINGLE = /^\d+$/;
const RANGE = /^(\d+)\s*-\s*(\d+)$/;

/**
 * The page numbers a text such as "4, 7, 11-18" names, within 1 to `max`,
 * ascending without repeats. Reversed ranges count; other items are ignored.
 */
export function parsePageList(text: string, max: number): number[] {
  const chosen = new Set<number>();
  for (const raw of text.split(',')) {
    const item = raw.trim();
    let from: number;
    let to: number;
    const range = RANGE.exec(item);
    if (range) {
      [from, to] = [Number(range[1]), Number(range[2])].sort((a, b) => a - b);
    } else if (SINGLE.test(item)) {
      from = to = Number(item);
    } else {
      continue;
    }
    // Only the part inside 1 to max is walked: "1-99999999999" is cheap.
    for (let n = Math.max(1, from); n <= Math.min(max, to); n += 1) chosen.add(n);
  }
  return [...chosen].sort((a, b) => a - b);
}

/** The pages whose numbers are listed, in notebook order. */
export function pagesWithNumbers(pages: readonly Page[], numbers: readonly number[]): Page[] {
  const wanted = new Set(numbers);
  return pages.filter((page) => wanted.has(page.pageNumber));
}

// A picture in the text; stored text escapes a typed "<", so this is markup.
const INLINE_PICTURE = /<img[\s>]/i;

/**
 * Nothing on the page: no title, no text, no pictures (in the text or
 * placed), shapes or ink.
 */
export function isBlankPage(page: Page): boolean {
  return (
    page.title.trim() === '' &&
    htmlToText(page.contentHTML).trim() === '' &&
    !INLINE_PICTURE.test(page.contentHTML) &&
    page.images.length === 0 &&
    (page.shapes ?? []).length === 0 &&
    !page.ink
  );
}

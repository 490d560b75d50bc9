import { useLayoutEffect, type RefObject } from 'react';
import { TITLE_MAX_LINES, TITLE_MIN_FONT_PX } from './constants';

/**
 * Sets the titles of shelf covers each as large as its room on the cover
 * allows: all of it when it fits in four lines, else its first four; smaller
 * rather than with a line cut in half. Only at the smallest size are lines
 * left out. The titles are fitted side by side, each step reading all of
 * them before changing any, so that a shelf of hundreds is laid out once a
 * step rather than once a title.
 */
export function fitCoverTitles(titles: readonly HTMLElement[]): void {
  for (const title of titles) {
    if (title.style.fontSize !== '') title.style.fontSize = '';
    if (title.style.getPropertyValue('-webkit-line-clamp') !== '') title.style.removeProperty('-webkit-line-clamp');
  }
  let pending = titles.map((title) => ({ title, size: parseFloat(getComputedStyle(title).fontSize) }));
  while (pending.length > 0) {
    const shrink: typeof pending = [];
    const clamp: { title: HTMLElement; lines: number }[] = [];
    for (const { title, size } of pending) {
      const line = parseFloat(getComputedStyle(title).lineHeight);
      const lines = Math.round(title.scrollHeight / line);
      // The cover gives the title what its other parts leave: its box is
      // squeezed below its lines when they do not fit.
      const room = title.clientHeight + 1;
      if (lines <= TITLE_MAX_LINES && room >= lines * line) continue;
      if (size <= TITLE_MIN_FONT_PX) clamp.push({ title, lines: Math.max(1, Math.floor(room / line)) });
      else shrink.push({ title, size: size - 1 });
    }
    for (const { title, lines } of clamp) title.style.setProperty('-webkit-line-clamp', String(lines));
    for (const { title, size } of shrink) title.style.fontSize = `${size}px`;
    pending = shrink;
  }
}

/** The titles on the shelf, fitted after the layout that gives each its room. */
const shelfTitles = new Set<HTMLElement>();
let resizes: ResizeObserver | null = null;

function watchTitles(): ResizeObserver {
  if (resizes) return resizes;
  // A title's first observation comes after its first layout, before that
  // frame is painted; titles the browser skips (far from the window) are
  // observed, and so fitted, when they are first laid out.
  const observer = new ResizeObserver((entries) => fitCoverTitles(entries.map((entry) => entry.target as HTMLElement)));
  // New fonts: every title is observed afresh, so that those laid out now are
  // fitted after the next layout and the others when they are laid out.
  document.fonts?.addEventListener('loadingdone', () => {
    for (const title of shelfTitles) {
      observer.unobserve(title);
      observer.observe(title);
    }
  });
  resizes = observer;
  return observer;
}

/**
 * Keeps a shelf cover's title fitted: when it or its room changes (a cover
 * picture shows later than the title) and once the fonts have loaded.
 */
export function useFittedCoverTitle(ref: RefObject<HTMLElement | null>, title: string): void {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const observer = watchTitles();
    shelfTitles.add(element);
    // Observing anew after a new title brings a fresh first observation.
    observer.observe(element);
    return () => {
      shelfTitles.delete(element);
      observer.unobserve(element);
    };
  }, [ref, title]);
}

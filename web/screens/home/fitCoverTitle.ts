import { useLayoutEffect, type RefObject } from 'react';
import { TITLE_MAX_LINES, TITLE_MIN_FONT_PX } from './constants';

/// Sets the title of a shelf cover as large as its room on the cover allows:
/// all of it when it fits in four lines, else its first four; smaller rather
/// than with a line cut in half. Only at the smallest size are lines left out.
export function fitCoverTitle(title: HTMLElement): void {
  title.style.fontSize = '';
  title.style.removeProperty('-webkit-line-clamp');
  let size = parseFloat(getComputedStyle(title).fontSize);
  for (;;) {
    const line = parseFloat(getComputedStyle(title).lineHeight);
    const lines = Math.round(title.scrollHeight / line);
    // The cover gives the title what its other parts leave: its box is
    // squeezed below its lines when they do not fit.
    const room = title.clientHeight + 1;
    if (lines <= TITLE_MAX_LINES && room >= lines * line) return;
    if (size <= TITLE_MIN_FONT_PX) {
      title.style.setProperty('-webkit-line-clamp', String(Math.max(1, Math.floor(room / line))));
      return;
    }
    size -= 1;
    title.style.fontSize = `${size}px`;
  }
}

/// Keeps a shelf cover's title fitted: when it or its room changes (a cover
/// picture shows later than the title) and once the fonts have loaded.
export function useFittedCoverTitle(ref: RefObject<HTMLElement | null>, title: string): void {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    let live = true;
    const fit = () => {
      if (live) fitCoverTitle(element);
    };
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    void document.fonts?.ready.then(fit);
    return () => {
      live = false;
      observer.disconnect();
    };
  }, [ref, title]);
}

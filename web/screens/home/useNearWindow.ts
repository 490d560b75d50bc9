import { useEffect, useState, type RefObject } from 'react';

/**
 * How far outside the window a cover counts as near: a screenful, so that
 * pictures are ready before they scroll into view.
 */
const NEAR_MARGIN = '100% 0px';

const listeners = new Map<Element, () => void>();
let watcher: IntersectionObserver | null = null;

function nearWatcher(): IntersectionObserver {
  watcher ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) if (entry.isIntersecting) listeners.get(entry.target)?.();
    },
    { rootMargin: NEAR_MARGIN },
  );
  return watcher;
}

/**
 * True from the first time the element comes near the window, and from then
 * on: a long shelf makes the pictures of the covers far down only when
 * they are scrolled to, each of which costs the browser a round trip.
 */
export function useNearWindow(ref: RefObject<Element | null>, wanted: boolean): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (!wanted || near || !element) return;
    if (typeof IntersectionObserver === 'undefined') {
      setNear(true);
      return;
    }
    const observer = nearWatcher();
    listeners.set(element, () => setNear(true));
    observer.observe(element);
    return () => {
      listeners.delete(element);
      observer.unobserve(element);
    };
  }, [ref, wanted, near]);
  return near;
}

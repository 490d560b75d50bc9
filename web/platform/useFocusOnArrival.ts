import { useEffect, type RefObject } from 'react';
import { tabStops } from './dialog/tabStops';

/** The app's first screen leaves the focus where the system put it. */
let screenShown = false;

/**
 * A screen that takes the place of another puts the focus on its first
 * control once it shows (`shown`), unless something has taken it meanwhile:
 * the control pressed to get here has gone, and the focus would otherwise
 * fall to the page body.
 */
export function useFocusOnArrival(screen: RefObject<HTMLElement | null>, shown = true) {
  useEffect(() => {
    if (!shown) return;
    const first = !screenShown;
    screenShown = true;
    const active = document.activeElement;
    if (first || (active && active !== document.body && active.isConnected) || !screen.current) return;
    tabStops(screen.current)[0]?.focus({ preventScroll: true });
  }, [screen, shown]);
}

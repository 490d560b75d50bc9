import { useEffect, useState } from 'react';
import { FULLSCREEN_EVENT } from '../platform/constants';
import { isFullscreen } from '../platform/fullscreen';

/**
 * The window's full-screen state, re-read on every resize, switch and
 * document full-screen change (the system can switch it too).
 */
export function useFullscreen(): boolean {
  const [on, setOn] = useState(false);
  useEffect(() => {
    let mounted = true;
    const refresh = () => {
      isFullscreen().then(
        (value) => {
          if (mounted) setOn(value);
        },
        () => undefined,
      );
    };
    refresh();
    window.addEventListener('resize', refresh);
    window.addEventListener(FULLSCREEN_EVENT, refresh);
    document.addEventListener('fullscreenchange', refresh);
    return () => {
      mounted = false;
      window.removeEventListener('resize', refresh);
      window.removeEventListener(FULLSCREEN_EVENT, refresh);
      document.removeEventListener('fullscreenchange', refresh);
    };
  }, []);
  return on;
}

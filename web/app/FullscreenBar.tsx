import { useEffect, useRef, useState } from 'react';
import { APP_TITLE } from '../platform/appInfo';
import { FULLSCREEN_BAR_HIDE_MS } from '../platform/constants';
import { IS_MAC, setFullscreen, toggleFullscreen } from '../platform/fullscreen';
import { useFullscreen } from './useFullscreen';

/**
 * F11 on every screen, and in full screen (there is no title bar then) a bar
 * that slides in from a thin strip along the top edge.
 */
export function FullscreenBar() {
  const fullscreen = useFullscreen();
  const [shown, setShown] = useState(false);
  const hideTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F11') return;
      event.preventDefault();
      // A window the system will not switch stays as it is, which the user sees.
      toggleFullscreen().catch(() => undefined);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => {
    if (!fullscreen) setShown(false);
  }, [fullscreen]);

  useEffect(() => () => window.clearTimeout(hideTimer.current), []);

  if (!fullscreen || IS_MAC) return null;

  const reveal = () => {
    window.clearTimeout(hideTimer.current);
    setShown(true);
  };
  const leave = () => void setFullscreen(false).catch(() => undefined);
  const hideSoon = () => {
    window.clearTimeout(hideTimer.current);
    hideTimer.current = window.setTimeout(() => setShown(false), FULLSCREEN_BAR_HIDE_MS);
  };

  return (
    <>
      <div className="fs-hot" onPointerEnter={reveal} onPointerLeave={hideSoon} />
      <div
        className={shown ? 'fs-bar show' : 'fs-bar'}
        role="toolbar"
        aria-label="Full screen"
        onPointerEnter={reveal}
        onPointerLeave={hideSoon}
      >
        <span className="fs-title">{APP_TITLE}</span>
        <button type="button" className="btn" onClick={leave}>
          Exit full screen (F11)
        </button>
      </div>
    </>
  );
}

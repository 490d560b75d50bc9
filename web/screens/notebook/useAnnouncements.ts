import { useEffect, useRef, useState } from 'react';
import type { SaveState } from '../../platform/AppContext';
import { pagesShownText, SAVE_ANNOUNCE_QUIET_MS, SAVED_TEXT } from './constants';

/**
 * "Saved" once the saves of a burst of typing have settled: each word typed
 * starts and ends a save, and reading out every one of them drowns the text.
 */
export function useSavedAnnouncement(saveState: SaveState): string {
  const [text, setText] = useState('');
  const unannounced = useRef(false);
  useEffect(() => {
    if (saveState === 'saving') {
      unannounced.current = true;
      setText('');
      return;
    }
    if (!unannounced.current) return;
    const timer = setTimeout(() => {
      unannounced.current = false;
      setText(SAVED_TEXT);
    }, SAVE_ANNOUNCE_QUIET_MS);
    return () => clearTimeout(timer);
  }, [saveState]);
  return text;
}

/** The pages a turn brought on screen; nothing before the first turn or when pages are only added. */
export function usePageTurnAnnouncement(spread: number, left: number | undefined, right: number | undefined, total: number): string {
  const [text, setText] = useState('');
  const announcedSpread = useRef(spread);
  useEffect(() => {
    if (announcedSpread.current === spread) return;
    announcedSpread.current = spread;
    setText(pagesShownText(left, right, total));
  }, [spread, left, right, total]);
  return text;
}

import { useCallback, useRef, useState } from 'react';

/**
 * Runs a dialog's action at most once at a time: a second press (or a
 * repeated Enter) while the first still runs is ignored, since it would
 * create a second notebook. `acting` disables the buttons meanwhile.
 */
export function useActOnce(): [acting: boolean, act: (action: () => Promise<void>) => Promise<void>] {
  const running = useRef(false);
  const [acting, setActing] = useState(false);
  const act = useCallback(async (action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setActing(true);
    try {
      await action();
    } finally {
      running.current = false;
      setActing(false);
    }
  }, []);
  return [acting, act];
}

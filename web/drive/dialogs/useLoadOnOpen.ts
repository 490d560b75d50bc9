import { useEffect } from 'react';

/**
 * Loads what a dialog shows once, when it opens; an answer that arrives
 * after it closed is dropped.
 */
export function useLoadOnOpen<T>(load: () => Promise<T>, onLoaded: (value: T) => void, onFailed: (failure: unknown) => void) {
  useEffect(() => {
    let open = true;
    load().then(
      (value) => open && onLoaded(value),
      (failure) => open && onFailed(failure),
    );
    return () => {
      open = false;
    };
    // Once per opening: the callbacks only set the dialog's own state.
  }, []);
}

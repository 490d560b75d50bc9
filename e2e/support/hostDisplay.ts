import { afterAll, beforeAll } from 'vitest';
import { startDisplay, startWindowManager, type Display } from './host';

/**
 * Starts Xvfb with openbox before the tests of a file and stops both after
 * them; `started` receives the display.
 */
export function useDisplayWithWindowManager(started: (display: Display) => void) {
  let display: Display | undefined;
  let windowManager: { stop(): void } | undefined;
  beforeAll(async () => {
    display = await startDisplay();
    started(display);
    windowManager = await startWindowManager(display);
  });
  afterAll(() => {
    windowManager?.stop();
    display?.stop();
  });
}

import { execFileSync } from 'node:child_process';
import { waitFor, type Display } from './host';

function xdotool(display: Display, ...args: string[]): string {
  try {
    return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display.name }, encoding: 'utf8' });
  } catch (error) {
    // `search` exits 1 when nothing matches.
    if ((error as { status?: number }).status === 1) return '';
    throw error;
  }
}

const visibleWindows = (display: Display) =>
  xdotool(display, 'search', '--onlyvisible', '--class', 'quillhaven').split('\n').filter(Boolean);

/**
 * Chooses an item of a menu of the window's menu bar as a user does: a click
 * on the menu's title (its left edge at `menuX` in the bar), then the arrow
 * keys down to the item and Enter. `index` counts items, separators skipped.
 */
export async function chooseMenuItem(display: Display, windowTitle: string, menuX: number, index: number) {
  const window = await waitFor(
    async () => xdotool(display, 'search', '--onlyvisible', '--name', windowTitle).split('\n').find(Boolean),
    'the window',
  );
  const before = visibleWindows(display).length;
  xdotool(display, 'mousemove', '--window', window, String(menuX + 12), '10', 'click', '1');
  await waitFor(async () => visibleWindows(display).length > before, 'the menu to open');
  xdotool(display, 'key', ...Array<string>(index + 1).fill('Down'), 'Return');
  await waitFor(async () => visibleWindows(display).length === before, 'the menu to close');
}

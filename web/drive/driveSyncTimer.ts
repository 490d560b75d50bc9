// The root's background sync: a run shortly after start, then one every ten
// minutes, each only while Drive is connected.
import { isDesktopApp } from '../platform/appInfo';
import { DRIVE_SYNC_EVERY_MS, DRIVE_SYNC_FIRST_MS } from './constants';
import { isDriveConnected } from './driveAuth';
import { syncDrive } from './driveSync';

/**
 * Starts both timers (desktop host only) and answers their clean-up. A run's
 * failure is the sync's own business: it shows in the Drive dialog.
 */
export function startDriveSyncTimer(): () => void {
  if (!isDesktopApp) return () => undefined;
  const tick = () => {
    // Connecting or disconnecting while the app runs takes effect at the next tick.
    if (isDriveConnected()) syncDrive().catch(() => undefined);
  };
  const first = setTimeout(tick, DRIVE_SYNC_FIRST_MS);
  const every = setInterval(tick, DRIVE_SYNC_EVERY_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}

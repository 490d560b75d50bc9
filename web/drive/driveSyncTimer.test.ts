import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({ desktop: true }));
vi.mock('../platform/appInfo', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  get isDesktopApp() {
    return env.desktop;
  },
}));
vi.mock('./driveSync', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  syncDrive: vi.fn(),
}));

import { DRIVE_KEYS } from './constants';
import { driveSyncStats } from './syncStats';
import { syncDrive } from './driveSync';
import { startDriveSyncTimer } from './driveSyncTimer';

const sync = vi.mocked(syncDrive);
const connect = (on: boolean) =>
  on ? localStorage.setItem(DRIVE_KEYS.connected, 'true') : localStorage.removeItem(DRIVE_KEYS.connected);

beforeEach(() => {
  vi.useFakeTimers();
  env.desktop = true;
  connect(true);
  sync.mockReset();
  sync.mockResolvedValue(driveSyncStats());
});

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe('the background sync timer', () => {
  it('runs a background sync 8 s after start, then every 10 minutes', async () => {
    const stop = startDriveSyncTimer();
    await vi.advanceTimersByTimeAsync(7999);
    expect(sync).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(sync).toHaveBeenCalledTimes(1);
    expect(sync).toHaveBeenLastCalledWith();
    await vi.advanceTimersByTimeAsync(600000 - 8000 - 1);
    expect(sync).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sync).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(600000);
    expect(sync).toHaveBeenCalledTimes(3);
    stop();
  });

  it('asks for the connection at each tick and keeps going after a failed run', async () => {
    connect(false);
    sync.mockRejectedValue(new Error('Google Drive error (500).'));
    const stop = startDriveSyncTimer();
    await vi.advanceTimersByTimeAsync(8000);
    expect(sync).not.toHaveBeenCalled();
    connect(true);
    await vi.advanceTimersByTimeAsync(600000 - 8000);
    expect(sync).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(600000);
    expect(sync).toHaveBeenCalledTimes(2);
    connect(false);
    await vi.advanceTimersByTimeAsync(600000);
    expect(sync).toHaveBeenCalledTimes(2);
    stop();
  });

  it.each([
    ['before the first run', 1000],
    ['after the first run', 10000],
  ])('stops both timers when cleared %s', async (_when, after) => {
    const stop = startDriveSyncTimer();
    await vi.advanceTimersByTimeAsync(after);
    const runs = sync.mock.calls.length;
    stop();
    await vi.advanceTimersByTimeAsync(3 * 600000);
    expect(sync).toHaveBeenCalledTimes(runs);
  });

  it('sets no timer in a plain browser', async () => {
    env.desktop = false;
    startDriveSyncTimer();
    await vi.advanceTimersByTimeAsync(3 * 600000);
    expect(sync).not.toHaveBeenCalled();
  });
});

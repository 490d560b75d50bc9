// Two-way sync of the notebooks with the application's Drive folder.
import { DRIVE_KEYS } from './constants';
import { readDriveValue } from './driveStorage';
import { readSyncRecords } from './syncRecords';

export interface DriveSyncStats {
  uploaded: number;
  downloaded: number;
  renamed: number;
  skipped: number;
  needsDecision: number;
  keptInDrive: number;
}

export interface DriveSyncOptions {
  interactive?: boolean;
  onProgress?: (done: number, total: number) => void;
}

export interface DriveSyncState {
  lastSync?: number;
  folderId?: string;
}

export function syncDrive(_options: DriveSyncOptions = {}): Promise<DriveSyncStats> {
  return Promise.reject(new Error('Drive sync is not built yet'));
}

/// Resolves once no run is in flight; the failure of the run waited for is ignored.
export async function waitForDriveSync(): Promise<void> {}

export function driveSyncStatus(): DriveSyncState {
  const state = readDriveValue<unknown>(DRIVE_KEYS.state, {});
  return state && typeof state === 'object' && !Array.isArray(state) ? (state as DriveSyncState) : {};
}

export function driveDecisionCount(): number {
  return Object.keys(readSyncRecords().needs).length;
}

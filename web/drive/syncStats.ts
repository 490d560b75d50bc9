// What one sync run did, as the dialogs and the home screen read it.

export interface DriveSyncStats {
  uploaded: number;
  downloaded: number;
  renamed: number;
  skipped: number;
  needsDecision: number;
  keptInDrive: number;
  /** Names of the Drive files that could not be read or restored, left for this run. */
  unreadable: string[];
  /** Titles of the notebooks not uploaded because they are too large to download again. */
  tooLarge: string[];
}

/** A run that did nothing, with `counts` over it. */
export function driveSyncStats(counts: Partial<DriveSyncStats> = {}): DriveSyncStats {
  return {
    uploaded: 0,
    downloaded: 0,
    renamed: 0,
    skipped: 0,
    needsDecision: 0,
    keptInDrive: 0,
    unreadable: [],
    tooLarge: [],
    ...counts,
  };
}

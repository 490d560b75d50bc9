// What the banner says after restoring a batch of backup files.

import { NOT_A_BACKUP } from '../../data/constants';
import { RESTORE_TEXTS as T } from './constants';

export interface RestoreOutcome {
  /// How many files were chosen.
  chosen: number;
  restored: { id: string; title: string }[];
  /// File names without ".diary", of clashes answered "Skip it".
  skipped: string[];
  /// Full file names of files that were no backup or failed otherwise.
  failed: string[];
}

export type RestoreReport = { open: string } | { kind: 'note' | 'error'; text: string };

export function restoreReport({ chosen, restored, skipped, failed }: RestoreOutcome): RestoreReport {
  const suffix = skipped.length > 0 ? T.skippedSuffix(skipped) : '';
  const titles = restored.map((nb) => nb.title);
  if (restored.length === 1 && skipped.length === 0 && failed.length === 0) return { open: restored[0].id };
  if (failed.length > 0 && restored.length === 0 && skipped.length === 0)
    return { kind: 'error', text: chosen === 1 ? NOT_A_BACKUP : T.noneAreBackups(failed) };
  if (failed.length > 0) return { kind: 'error', text: T.someFailed(titles, failed) + suffix };
  if (restored.length > 0) return { kind: 'note', text: T.restored(titles) + suffix };
  return { kind: 'note', text: T.nothingAdded + suffix };
}

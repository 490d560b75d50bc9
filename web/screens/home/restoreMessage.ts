// What the banner says after restoring a batch of backup files.

import { NOT_A_BACKUP } from '../../data/constants';
import { RESTORE_TEXTS as T } from './constants';

/**
 * Why a backup file was refused: made by a newer version, too large, or
 * the computer's storage would not take it.
 */
export type RestoreRefusal = keyof typeof T.refused;
const REFUSALS = Object.keys(T.refused) as RestoreRefusal[];

export interface RestoreOutcome {
  /** How many files were chosen. */
  chosen: number;
  restored: { id: string; title: string }[];
  /** File names without ".diary", of clashes answered "Skip it". */
  skipped: string[];
  /** Full file names of files that were no backup. */
  failed: string[];
  /** Full file names of backups that were refused, with the reason. */
  refused?: { name: string; reason: RestoreRefusal }[];
}

export type RestoreReport = { open: string } | { kind: 'note' | 'error'; text: string };

export function restoreReport({ chosen, restored, skipped, failed, refused = [] }: RestoreOutcome): RestoreReport {
  const suffix = skipped.length > 0 ? T.skippedSuffix(skipped) : '';
  const titles = restored.map((nb) => nb.title);
  const failures = failed.length + refused.length;
  if (restored.length === 1 && skipped.length === 0 && failures === 0) return { open: restored[0].id };
  if (failures > 0 && restored.length === 0 && skipped.length === 0) {
    if (chosen === 1) return { kind: 'error', text: refused.length > 0 ? T.refusedOne[refused[0].reason] : NOT_A_BACKUP };
    if (refused.length === 0) return { kind: 'error', text: T.noneAreBackups(failed) };
  }
  if (failures > 0) {
    let text = T.restoredSoFar(titles) + (failed.length > 0 ? T.notBackups(failed) : '');
    for (const reason of REFUSALS) {
      const names = refused.filter((r) => r.reason === reason).map((r) => r.name);
      if (names.length > 0) text += T.refused[reason](names);
    }
    return { kind: 'error', text: text + suffix };
  }
  if (restored.length > 0) return { kind: 'note', text: T.restored(titles) + suffix };
  return { kind: 'note', text: T.nothingAdded + suffix };
}

import { useSyncExternalStore } from 'react';
import { subscribeUndoJournal, undoJournalVersion } from './journal';

/** Renders its component again after every change of the undo journal. */
export function useUndoJournal(): void {
  useSyncExternalStore(subscribeUndoJournal, undoJournalVersion);
}

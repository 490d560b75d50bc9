// The undo journal: one undo and one redo over every page of the open
// notebook, across page text, page details, placed objects and ink. This is
// what the rest of the app uses of it; the pieces live beside it, one
// concern each: its state (`journalState`), entries and groups (`entries`),
// the steps recorded by the store and the ink (`recordSteps`), the text
// entries that follow page editors (`editorEntries`), moved text
// (`movedText`), one applier per kind of step (`textStep`, `metaStep`,
// `objectsStep`, `inkStep`) and the queue of steps (`stepQueue`). The
// store's edits that record their own step are in `pageEdits`.

export type {
  Direction,
  EntryKind,
  InkUndoController,
  JournalEntry,
  ObjectsUndoRecord,
  PageMetaSnapshot,
  PageOpener,
  RegisteredEditor,
  StoredText,
} from './journalState';
export { readEditorsFrom, subscribeUndoJournal, undoJournalVersion } from './journalState';
export { canUndoRedo, clearUndoJournal, runAsUndoGroup, undoGroupNow, type InUndoGroup } from './entries';
export { recordInkUndo, recordMetaUndo, recordObjectsUndo, registerInkUndo, unregisterInkUndo } from './recordSteps';
export { adoptPageText, attachPageEditor, detachPageEditor, trackEditorHistory } from './editorEntries';
export { claimFlow, handOverInFlow, inFlowGroup, recordStoredText, startFlowMove, trackFlowWrite } from './movedText';
export { snapshotPageMeta } from './metaStep';
export {
  newStepDropsRedo,
  redoLatest,
  setPageOpener,
  stepUnderWay,
  stepsApplied,
  undoLatest,
  undoLatestOfKind,
} from './stepQueue';

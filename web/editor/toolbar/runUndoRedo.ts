import { redoLatest, undoLatest } from '../../undo/journal';
import type { UndoRedoKind } from '../menuBridge';

/**
 * One undo or redo over every page of the open notebook: the toolbar's
 * buttons, the notebook's keys and the Edit menu all come here.
 */
export function runUndoRedo(kind: UndoRedoKind): Promise<boolean> {
  return kind === 'undo' ? undoLatest() : redoLatest();
}

// Undoing and redoing a stroke: the ink layer keeps its own stack.

import type { Direction, InkUndoController } from './journalState';

export function applyInk(ink: InkUndoController, direction: Direction): boolean | Promise<boolean> {
  return direction === 'undo' ? ink.undo() : ink.redo();
}

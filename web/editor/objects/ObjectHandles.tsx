import type { PointerEvent as ReactPointerEvent } from 'react';
import { DELETE_SIGN, HANDLE_LABELS, RESIZE_TITLE, ROTATE_TITLE } from './constants';
import type { DragMode } from './geometry';

// A turning arrow, drawn in the handle's own colour.
function TurnIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M20 12a8 8 0 1 1-2.34-5.66" fill="none" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" />
      <path d="M20 3v6h-6" fill="none" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

/** The resize, rotate and delete handles of a selected object. */
export function ObjectHandles({
  of,
  onDown,
  onDelete,
}: {
  of: keyof typeof HANDLE_LABELS;
  onDown: (event: ReactPointerEvent<HTMLElement>, mode: DragMode) => void;
  onDelete: () => void;
}) {
  const labels = HANDLE_LABELS[of];
  return (
    <>
      <span className="img-rotate-stem" aria-hidden="true" />
      <button
        type="button"
        className="img-handle img-rotate"
        title={ROTATE_TITLE}
        aria-label={labels.rotate}
        onPointerDown={(e) => onDown(e, 'rotate')}
      >
        <TurnIcon />
      </button>
      <button
        type="button"
        className="img-handle img-resize"
        title={RESIZE_TITLE}
        aria-label={labels.resize}
        onPointerDown={(e) => onDown(e, 'resize')}
      />
      <button
        type="button"
        className="img-handle img-delete"
        title={labels.delete}
        aria-label={labels.delete}
        onPointerDown={(e) => e.stopPropagation()}
        onClick={onDelete}
      >
        {DELETE_SIGN}
      </button>
    </>
  );
}

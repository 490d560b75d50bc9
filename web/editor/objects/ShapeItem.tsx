import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import type { Shape, StickyNote } from '../../data/types';
import { NoteFace, ShapeFace } from '../ShapeFace';
import { boxStyle } from '../StaticPage';
import { SHAPE_CHOICES } from '../toolbar/catalogues';
import { NOTE_GRIP_TITLE, NOTE_NAME, shapeName } from './constants';
import type { DragMode } from './geometry';
import type { NoteChanges } from './noteEdits';
import { NoteText } from './NoteText';
import { ObjectHandles } from './ObjectHandles';
import type { ObjectKeys } from './objectKeys';
import { objectsToFocus } from './objectsToFocus';

export interface ShapeItemProps {
  sh: Shape;
  selected: boolean;
  interactive: boolean;
  onDown: (event: ReactPointerEvent<HTMLElement>, mode: DragMode) => void;
  onDelete: () => void;
  onSelect: () => void;
  onEdit: (changes: NoteChanges) => void;
  onLeave: () => void;
  /** Focus and keys of the shape itself. */
  keys: ObjectKeys;
}

const nameOf = (sh: Shape) =>
  sh.kind === 'note' ? NOTE_NAME : shapeName(SHAPE_CHOICES.find((c) => c.kind === sh.kind)?.label ?? sh.kind);

/** One shape or sticky note; a note moves by its grip only. */
export function ShapeItem({ sh, selected, interactive, onDown, onDelete, onSelect, onEdit, onLeave, keys }: ShapeItemProps) {
  const note = sh.kind === 'note';
  const handles = selected && interactive;
  const box = useRef<HTMLDivElement>(null);

  // A note takes the focus into its text (NoteText); a shape into its box,
  // unless a note is being written: a note and a shape added back to back
  // leave the typing in the note.
  useEffect(() => {
    if (note || !interactive || !objectsToFocus.delete(sh.id)) return;
    if (document.activeElement?.closest('.placed-note')) return;
    box.current?.focus({ preventScroll: true });
    // Only when the shape mounts.
  }, []);

  return (
    <div
      ref={box}
      className={`placed-shape${note ? ' placed-note' : ''}${handles ? ' selected' : ''}${interactive ? '' : ' passive'}`}
      role="group"
      aria-label={nameOf(sh)}
      tabIndex={interactive ? 0 : -1}
      data-object-id={sh.id}
      style={boxStyle(sh)}
      onPointerDown={note ? undefined : (e) => onDown(e, 'move')}
      {...keys}
    >
      {note ? (
        <NoteFace sh={sh as StickyNote}>
          <div className="note-grip" title={NOTE_GRIP_TITLE} onPointerDown={(e) => onDown(e, 'move')} />
          <NoteText sh={sh as StickyNote} interactive={interactive} onSelect={onSelect} onEdit={onEdit} onLeave={onLeave} />
        </NoteFace>
      ) : (
        <ShapeFace sh={sh} />
      )}
      {handles && <ObjectHandles of="shape" onDown={onDown} onDelete={onDelete} />}
    </div>
  );
}

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { NOTE_TEXT_MAX } from '../../data/constants';
import type { StickyNote } from '../../data/types';
import { NOTE_PLACEHOLDER, NOTE_TEXT_LABEL } from './constants';
import { grownNoteHeight } from './geometry';
import type { NoteChanges } from './noteEdits';
import { objectsToFocus } from './objectsToFocus';

export interface NoteTextProps {
  sh: StickyNote;
  interactive: boolean;
  onSelect: () => void;
  onEdit: (changes: NoteChanges) => void;
  onLeave: () => void;
}

/**
 * The writing area of a sticky note. The note grows downwards with its text
 * up to its largest size, never shrinking by itself.
 */
export function NoteText({ sh, interactive, onSelect, onEdit, onLeave }: NoteTextProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  const [text, setText] = useState(sh.text ?? '');
  const typed = useRef(text);

  // Text stored from elsewhere (undo, another view) is taken over.
  useEffect(() => {
    const stored = sh.text ?? '';
    if (stored !== typed.current) {
      typed.current = stored;
      setText(stored);
    }
  }, [sh.text]);

  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const grown = grownNoteHeight(sh.height, el.scrollHeight - el.clientHeight);
    if (grown !== null) onEdit({ height: grown });
  });

  useEffect(() => {
    if (!interactive || !objectsToFocus.delete(sh.id)) return;
    onSelect();
    area.current?.focus();
    // Only when the note mounts.
  }, []);

  return (
    <textarea
      ref={area}
      className="note-textarea"
      value={text}
      readOnly={!interactive}
      maxLength={NOTE_TEXT_MAX}
      spellCheck
      placeholder={NOTE_PLACEHOLDER}
      aria-label={NOTE_TEXT_LABEL}
      style={{ color: sh.color }}
      onChange={(e) => {
        const next = e.target.value.slice(0, NOTE_TEXT_MAX);
        typed.current = next;
        setText(next);
        onEdit({ text: next });
      }}
      onFocus={onSelect}
      onBlur={onLeave}
      onKeyDown={(e) => {
        if (e.key === 'Escape') e.currentTarget.blur();
      }}
      onPointerDown={(e) => e.stopPropagation()}
    />
  );
}

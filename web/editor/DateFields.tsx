import { Fragment, useRef, useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { composeDate, digitsOnly, splitDate, type DateParts } from './dateText';
import './DateFields.css';

type Part = keyof DateParts;

const BOXES: { part: Part; length: number; placeholder: string; word: string }[] = [
  { part: 'day', length: 2, placeholder: 'DD', word: 'day' },
  { part: 'month', length: 2, placeholder: 'MM', word: 'month' },
  { part: 'year', length: 4, placeholder: 'YYYY', word: 'year' },
];

export interface DateFieldsProps {
  /** The stored date, YYYY-MM-DD; anything else counts as no date. */
  value: string;
  /** Gets a complete date or "", never an incomplete one. */
  onChange: (date: string) => void;
  ariaLabel?: string;
}

/** Day, month and year boxes that edit one stored date. */
export function DateFields({ value, onChange, ariaLabel }: DateFieldsProps) {
  const [parts, setParts] = useState(() => splitDate(value));
  const [seenValue, setSeenValue] = useState(value);
  // The last date this control handed out: while it is the source of the
  // stored value, the boxes keep what was typed (a day typed as 5 stays 5).
  const handedOut = useRef<string | null>(null);
  const boxes = useRef<Record<Part, HTMLInputElement | null>>({ day: null, month: null, year: null });

  if (value !== seenValue) {
    setSeenValue(value);
    if (value !== handedOut.current) {
      handedOut.current = null;
      setParts(splitDate(value));
    }
  }

  const focusBox = (part: Part) => {
    const box = boxes.current[part];
    box?.focus();
    box?.select();
  };

  const edit = (part: Part, length: number) => (event: ChangeEvent<HTMLInputElement>) => {
    const next = { ...parts, [part]: digitsOnly(event.target.value, length) };
    setParts(next);
    const date = composeDate(next, value);
    if (date !== null) {
      handedOut.current = date;
      onChange(date);
    }
    if (part === 'day' && next.day.length === 2) focusBox('month');
    if (part === 'month' && next.month.length === 2) focusBox('year');
  };

  const backOver = (part: Part) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Backspace' || parts[part] !== '' || part === 'day') return;
    // Only the focus moves: the key's own deletion would empty the box it lands in.
    event.preventDefault();
    focusBox(part === 'year' ? 'month' : 'day');
  };

  return (
    <div className="date-fields" role="group" aria-label={ariaLabel}>
      {BOXES.map(({ part, length, placeholder, word }, i) => (
        <Fragment key={part}>
          {i > 0 && <span className="date-sep">/</span>}
          <input
            ref={(el) => {
              boxes.current[part] = el;
            }}
            className={`date-field date-field-${part}`}
            value={parts[part]}
            placeholder={placeholder}
            maxLength={length}
            inputMode="numeric"
            autoComplete="off"
            aria-label={ariaLabel ? `${ariaLabel} ${word}` : word}
            onChange={edit(part, length)}
            onKeyDown={backOver(part)}
            onFocus={(event) => event.target.select()}
          />
        </Fragment>
      ))}
    </div>
  );
}

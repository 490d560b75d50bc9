import { useLayoutEffect, useRef, type KeyboardEvent, type UIEvent } from 'react';
import { REMOVE_SIGN, TAGS_MAX_LENGTH, TAGS_PLACEHOLDER, TITLE_MAX_LENGTH, TITLE_MAX_ROWS, TITLE_PLACEHOLDER } from './constants';
import { DateFields } from './DateFields';

// The page never scrolls out of line with its ruled lines.
export const resetScroll = (event: UIEvent<HTMLElement>) => {
  event.currentTarget.scrollTop = 0;
};

function RemoveButton({ tooltip, label, onRemove }: { tooltip: string; label: string; onRemove: () => void }) {
  return (
    <button type="button" className="meta-x" title={tooltip} aria-label={label} onClick={onRemove}>
      {REMOVE_SIGN}
    </button>
  );
}

export function DateRow({ date, onChange, onRemove }: { date: string; onChange: (date: string) => void; onRemove: () => void }) {
  return (
    <div className="page-meta-row date-row">
      <DateFields value={date} onChange={onChange} ariaLabel="Entry date" />
      <RemoveButton tooltip="Remove the date" label="Remove date" onRemove={onRemove} />
    </div>
  );
}

/** Sizes a title field to 1 to 5 whole rows of its text; further lines are clipped. */
export function fitTitleField(el: HTMLTextAreaElement, unit: number): void {
  el.style.height = '0px';
  const rows = Math.max(1, Math.min(TITLE_MAX_ROWS, Math.ceil(el.scrollHeight / unit - 0.05)));
  el.style.height = `${rows * unit}px`;
}

/** The title takes 1 to 5 whole rows; further lines are clipped. */
export function TitleRow({
  title,
  unit,
  onChange,
  onRemove,
}: {
  title: string;
  unit: number;
  onChange: (title: string) => void;
  onRemove: () => void;
}) {
  const field = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    if (field.current) fitTitleField(field.current, unit);
  });
  // A title has no line breaks; it wraps.
  const swallowEnter = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter') event.preventDefault();
  };
  return (
    <div className="page-meta-row title-row">
      <textarea
        ref={field}
        className="page-title-input"
        rows={1}
        aria-label="Entry title"
        placeholder={TITLE_PLACEHOLDER}
        maxLength={TITLE_MAX_LENGTH}
        value={title}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={swallowEnter}
        onScroll={resetScroll}
      />
      <RemoveButton tooltip="Remove the title" label="Remove title" onRemove={onRemove} />
    </div>
  );
}

/** Tags as typed, split at commas, each trimmed, empty ones dropped. */
export function parseTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

export function TagsRow({ tags, onChange, onRemove }: { tags: string; onChange: (text: string) => void; onRemove: () => void }) {
  return (
    <div className="page-tags-row">
      <input
        className="page-tags"
        aria-label="Tags"
        maxLength={TAGS_MAX_LENGTH}
        placeholder={TAGS_PLACEHOLDER}
        value={tags}
        onChange={(event) => onChange(event.target.value)}
      />
      <RemoveButton tooltip="Remove the tags" label="Remove tags" onRemove={onRemove} />
    </div>
  );
}

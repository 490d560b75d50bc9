import { NOTE_COLORS } from '../../data/constants';
import type { Shape, StickyNote } from '../../data/types';
import { noteFillOrDefault } from '../../data/values';
import { NOTE_COLOUR_LABEL, SHAPE_BAR_GAP, WRAP_LABEL, WRAP_TITLE } from './constants';

/** The bar under the selected shape: a note's paper colour and text wrapping. */
export function ShapeBar({ sh, onChange }: { sh: Shape; onChange: (fields: Partial<StickyNote>) => void }) {
  const fill = sh.kind === 'note' ? noteFillOrDefault((sh as StickyNote).fill) : null;
  return (
    <div className="shape-bar" style={{ left: sh.x, top: sh.y + sh.height + SHAPE_BAR_GAP }}>
      {fill !== null && (
        <div className="note-swatches" role="group" aria-label={NOTE_COLOUR_LABEL}>
          {NOTE_COLORS.map((c) => (
            <button
              key={c.value}
              type="button"
              className={`note-swatch${c.value === fill ? ' current' : ''}`}
              style={{ background: c.value }}
              title={`${c.name} note`}
              aria-label={`${c.name} note`}
              aria-pressed={c.value === fill}
              onClick={() => onChange({ fill: c.value })}
            />
          ))}
        </div>
      )}
      <button
        type="button"
        className={`btn shape-wrap${sh.wrap ? ' on' : ''}`}
        title={WRAP_TITLE}
        aria-pressed={!!sh.wrap}
        onClick={() => onChange({ wrap: !sh.wrap })}
      >
        {WRAP_LABEL}
        {sh.wrap ? 'on' : 'off'}
      </button>
    </div>
  );
}

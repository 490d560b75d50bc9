import { HIGHLIGHT_COLORS } from '../../data/constants';
import { HIGHLIGHT_HINT, highlightSwatchLabel, REMOVE_HIGHLIGHT, STOP_HIGHLIGHTING } from './constants';
import { ToolbarPopover } from './ToolbarPopover';

interface HighlightPopoverProps {
  armed: string | null;
  onPick: (color: string) => void;
  onRemove: () => void;
  onStop: () => void;
}

export function HighlightPopover({ armed, onPick, onRemove, onStop }: HighlightPopoverProps) {
  return (
    <ToolbarPopover className="highlight-pop">
      <div className="pop-row">
        {HIGHLIGHT_COLORS.map(({ name, value }) => (
          <button
            key={value}
            type="button"
            className={`swatch-btn${armed === value ? ' current' : ''}`}
            style={{ background: value }}
            title={highlightSwatchLabel(name)}
            aria-label={highlightSwatchLabel(name)}
            onClick={() => onPick(value)}
          />
        ))}
      </div>
      <p className="pop-hint">{HIGHLIGHT_HINT}</p>
      <div className="pop-row">
        <button type="button" className="link-btn" onClick={onRemove}>
          {REMOVE_HIGHLIGHT}
        </button>
        {armed && (
          <button type="button" className="link-btn" onClick={onStop}>
            {STOP_HIGHLIGHTING}
          </button>
        )}
      </div>
    </ToolbarPopover>
  );
}

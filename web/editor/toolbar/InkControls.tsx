import type { PenSettings } from '../../platform/AppContext';
import { INK_COLORS } from './catalogues';
import { inkSwatchLabel, STROKE_MAX, STROKE_MIN, T } from './constants';
import { BinIcon, EraserIcon } from './icons';
import { ToolButton } from './ToolButton';

interface InkControlsProps {
  pen: PenSettings;
  setPen: (changes: Partial<PenSettings>) => void;
  onUndoStroke: () => void;
  onClear: () => void;
}

/**
 * The pen and eraser, with their size, colours, stroke undo and clearing
 * while either is on.
 */
export function InkControls({ pen, setPen, onUndoStroke, onClear }: InkControlsProps) {
  const toggleTool = (tool: 'pen' | 'eraser') => setPen({ tool: pen.tool === tool ? 'off' : tool });
  return (
    <div className="tb-group">
      <ToolButton title={T.pen.title} label={T.pen.label} on={pen.tool === 'pen'} onClick={() => toggleTool('pen')}>
        {T.pen.text}
      </ToolButton>
      <ToolButton title={T.eraser.title} on={pen.tool === 'eraser'} onClick={() => toggleTool('eraser')}>
        <EraserIcon />
      </ToolButton>
      {pen.tool !== 'off' && (
        <>
          <input
            type="range"
            className="tb-range"
            min={STROKE_MIN}
            max={STROKE_MAX}
            value={pen.size}
            title={T.strokeSize.title}
            aria-label={T.strokeSize.title}
            onChange={(event) => setPen({ size: Number(event.target.value) })}
          />
          {INK_COLORS.map((color) => (
            <button
              key={color}
              type="button"
              className={`swatch-btn${pen.color === color ? ' current' : ''}`}
              style={{ background: color }}
              aria-label={inkSwatchLabel(color)}
              aria-pressed={pen.color === color}
              onClick={() => setPen({ color, tool: 'pen' })}
            />
          ))}
          <ToolButton title={T.undoStroke.title} onClick={onUndoStroke}>
            {T.undoStroke.text}
          </ToolButton>
          <ToolButton title={T.clearInk.title} label={T.clearInk.label} onClick={onClear}>
            <BinIcon />
          </ToolButton>
        </>
      )}
    </div>
  );
}

import { useState } from 'react';
import { TEXT_COLORS } from './catalogues';
import { ColourMap } from './ColourMap';
import { channelFromText, hexToRgb, rgbToHex, type Rgb } from './colour';
import { CHANNEL_NAMES, CLEAR_COLOR, PICK_FROM_SCREEN, PIPETTE_LABEL, PIPETTE_TITLE, textColorSwatchLabel, USE_COLOR } from './constants';
import { PipetteIcon } from './icons';
import { ToolbarPopover } from './ToolbarPopover';

interface EyeDropperResult {
  sRGBHex: string;
}
interface EyeDropperLike {
  open: () => Promise<EyeDropperResult>;
}
type EyeDropperWindow = Window & { EyeDropper?: new () => EyeDropperLike };

/** The engine's screen colour picker, where it has one. */
const eyeDropper = () => (window as EyeDropperWindow).EyeDropper;

interface ColorPopoverProps {
  custom: Rgb;
  setCustom: (rgb: Rgb) => void;
  showCustom: boolean;
  setShowCustom: (on: boolean) => void;
  onApply: (color: string) => void;
  onClear: () => void;
}

export function ColorPopover({ custom, setCustom, showCustom, setShowCustom, onApply, onClear }: ColorPopoverProps) {
  const [picking, setPicking] = useState(false);
  const Dropper = eyeDropper();

  const pick = async () => {
    if (!Dropper || picking) return;
    setPicking(true);
    try {
      const result = await new Dropper().open();
      setCustom(hexToRgb(result.sRGBHex));
    } catch {
      // A cancelled or failed pick leaves the colour as it was.
    } finally {
      setPicking(false);
    }
  };

  return (
    <ToolbarPopover className="color-pop">
      <div className="swatch-grid">
        {TEXT_COLORS.map((color) => (
          <button
            key={color}
            type="button"
            className="swatch-btn"
            style={{ background: color }}
            title={color}
            aria-label={textColorSwatchLabel(color)}
            onClick={() => onApply(color)}
          />
        ))}
      </div>
      <div className="pop-row">
        <button
          type="button"
          className={`tb-btn${showCustom ? ' on' : ''}`}
          title={PIPETTE_TITLE}
          aria-label={PIPETTE_LABEL}
          aria-pressed={showCustom}
          onClick={() => setShowCustom(!showCustom)}
        >
          <PipetteIcon />
        </button>
        <button type="button" className="link-btn" onClick={onClear}>
          {CLEAR_COLOR}
        </button>
      </div>
      {showCustom && (
        <div className="custom-colour">
          <ColourMap rgb={custom} onChange={setCustom} />
          <div className="rgb-fields">
            {CHANNEL_NAMES.map((name, i) => (
              <label key={name}>
                <span>{name}</span>
                <input
                  type="number"
                  min={0}
                  max={255}
                  value={custom[i]}
                  onChange={(event) => {
                    const next = [...custom] as Rgb;
                    next[i] = channelFromText(event.target.value);
                    setCustom(next);
                  }}
                />
              </label>
            ))}
          </div>
          <div className="colour-preview" style={{ background: rgbToHex(custom) }} />
          <div className="pop-actions">
            {Dropper && (
              <button type="button" className="btn" onClick={() => void pick()}>
                {PICK_FROM_SCREEN}
              </button>
            )}
            <button type="button" className="btn primary" onClick={() => onApply(rgbToHex(custom))}>
              {USE_COLOR}
            </button>
          </div>
        </div>
      )}
    </ToolbarPopover>
  );
}

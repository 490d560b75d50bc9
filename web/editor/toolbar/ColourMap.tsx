import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { clamp01, hsvToRgb, rgbToHsv, type Hsv, type Rgb } from './colour';

export const COLOUR_MAP_LABEL = 'Colour map: left to right is how strong the colour is, top to bottom is how dark';
export const HUE_LABEL = 'Colour: drag along the rainbow';
const STEP = 0.02;
const SHIFT_STEP = 0.1;

const sameRgb = (a: Rgb, b: Rgb) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

/**
 * A square of strength (left to right) and brightness (top to bottom) over a
 * hue slider. It keeps its own hue, so the hue survives grey and black.
 */
export function ColourMap({ rgb, onChange }: { rgb: Rgb; onChange: (rgb: Rgb) => void }) {
  const [hsv, setHsv] = useState<Hsv>(() => rgbToHsv(rgb));
  const hsvRef = useRef(hsv);
  hsvRef.current = hsv;

  const rgbKey = rgb.join(',');
  useEffect(() => {
    const shown = hsvRef.current;
    if (sameRgb(hsvToRgb(shown), rgb)) return;
    const next = rgbToHsv(rgb);
    if (next[1] === 0 || next[2] === 0) next[0] = shown[0];
    setHsv(next);
  }, [rgbKey]);

  const change = (next: Hsv) => {
    hsvRef.current = next;
    setHsv(next);
    onChange(hsvToRgb(next));
  };

  const fromPointer = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const s = clamp01((event.clientX - box.left) / box.width);
    const v = 1 - clamp01((event.clientY - box.top) / box.height);
    change([hsvRef.current[0], s, v]);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    fromPointer(event);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (event.currentTarget.hasPointerCapture(event.pointerId)) fromPointer(event);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? SHIFT_STEP : STEP;
    const [h, s, v] = hsvRef.current;
    const moves: Record<string, Hsv> = {
      ArrowRight: [h, clamp01(s + step), v],
      ArrowLeft: [h, clamp01(s - step), v],
      ArrowUp: [h, s, clamp01(v + step)],
      ArrowDown: [h, s, clamp01(v - step)],
    };
    const next = moves[event.key];
    if (!next) return;
    event.preventDefault();
    change(next);
  };

  const [h, s, v] = hsv;
  return (
    <div className="colour-map">
      <div
        className="colour-map-area"
        data-testid="color-map-area"
        role="slider"
        tabIndex={0}
        aria-label={COLOUR_MAP_LABEL}
        aria-valuetext={`Strength ${Math.round(s * 100)} percent, brightness ${Math.round(v * 100)} percent`}
        style={{ backgroundColor: `hsl(${h}, 100%, 50%)` }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onKeyDown={onKeyDown}
      >
        <span className="colour-map-marker" style={{ left: `${s * 100}%`, top: `${(1 - v) * 100}%` }} />
      </div>
      <input
        type="range"
        className="colour-map-hue"
        data-testid="color-map-hue"
        min={0}
        max={359}
        value={Math.round(h) % 360}
        aria-label={HUE_LABEL}
        onChange={(event) => change([Number(event.target.value), hsvRef.current[1], hsvRef.current[2]])}
      />
    </div>
  );
}

// Conversions between red-green-blue channels, hue-saturation-value and
// colour texts, for the custom text colour.

export type Rgb = [number, number, number];
/** Hue in degrees 0 up to 360, saturation and value 0..1. */
export type Hsv = [number, number, number];

const FALLBACK_RGB: Rgb = [42, 42, 42];
const HEX6 = /^#[0-9a-f]{6}$/i;

export function clamp01(x: number): number {
  return Math.min(1, Math.max(0, x));
}

export function rgbToHsv([r, g, b]: Rgb): Hsv {
  const [rr, gg, bb] = [r / 255, g / 255, b / 255];
  const max = Math.max(rr, gg, bb);
  const min = Math.min(rr, gg, bb);
  const delta = max - min;
  let h = 0;
  if (delta !== 0) {
    // `%` keeps the dividend's sign, as the hue formula wants.
    if (max === rr) h = ((gg - bb) / delta) % 6;
    else if (max === gg) h = (bb - rr) / delta + 2;
    else h = (rr - gg) / delta + 4;
  }
  h = (h * 60 + 360) % 360;
  return [h, max === 0 ? 0 : delta / max, max];
}

export function hsvToRgb([h, s, v]: Hsv): Rgb {
  const c = v * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = v - c;
  let parts: Rgb;
  if (h < 60) parts = [c, x, 0];
  else if (h < 120) parts = [x, c, 0];
  else if (h < 180) parts = [0, c, x];
  else if (h < 240) parts = [0, x, c];
  else if (h < 300) parts = [x, 0, c];
  else parts = [c, 0, x];
  return parts.map((p) => Math.round((p + m) * 255)) as Rgb;
}

/** Two lower-case hex digits of n rounded and held to 0..255. */
export function hexByte(n: unknown): string {
  const value = typeof n === 'number' && !Number.isNaN(n) ? n : 0;
  return Math.min(255, Math.max(0, Math.round(value))).toString(16).padStart(2, '0');
}

/** The channels of "#" and six hex digits; any other text gives "#2a2a2a". */
export function hexToRgb(text: string): Rgb {
  if (!HEX6.test(text)) return [...FALLBACK_RGB];
  const n = parseInt(text.slice(1), 16);
  return [(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
}

export function rgbToHex([r, g, b]: Rgb): string {
  return `#${hexByte(r)}${hexByte(g)}${hexByte(b)}`;
}

/** A typed channel: a whole number held to 0..255, a non-number 0. */
export function channelFromText(text: string): number {
  const n = parseInt(text, 10);
  return Number.isNaN(n) ? 0 : Math.min(255, Math.max(0, n));
}

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { BUNDLED_FONT_FAMILIES, FONT_CHOICES, FONT_GROUPS, FONT_SIZES, INK_COLORS, SHAPE_CHOICES, TEXT_COLORS } from './catalogues';

const fontsCss = readFileSync('web/platform/styles/fonts.css', 'utf8');
const valueOf = (label: string) => FONT_CHOICES.find((f) => f.label === label)?.value;

describe('font catalogue', () => {
  it('holds 57 fonts in six groups, the serif group listed third', () => {
    expect(FONT_CHOICES).toHaveLength(57);
    expect(FONT_GROUPS.map((g) => g.label)[2]).toBe('Book fonts (serif)');
    const counts = Object.fromEntries(FONT_GROUPS.map((g) => [g.id, FONT_CHOICES.filter((f) => f.group === g.id).length]));
    expect(counts).toEqual({ basic: 8, hand: 29, serif: 6, sans: 6, display: 6, mono: 2 });
    expect(new Set(FONT_CHOICES.map((f) => f.value)).size).toBe(57);
  });

  it.each([
    ['Serif', "'Source Serif 4', Georgia, serif"],
    ['Courier', "'Courier New', Courier, monospace"],
    ['\u270D Nanum Pen', "'Nanum Pen Script', cursive"],
    ['\u270D Patrick Hand', "'Patrick Hand', cursive"],
    ['Lobster', "'Lobster', sans-serif"],
    ['Lora', "'Lora', serif"],
    ['Poppins', "'Poppins', sans-serif"],
    ['Special Elite (typewriter)', "'Special Elite', monospace"],
  ])('stores %s as %s', (label, value) => {
    expect(valueOf(label)).toBe(value);
  });

  it('has a face in the stylesheet for every bundled family and for Inter and Source Serif 4', () => {
    const families = [...BUNDLED_FONT_FAMILIES, 'Inter', 'Source Serif 4'];
    expect(BUNDLED_FONT_FAMILIES).toHaveLength(49);
    for (const family of families) expect(fontsCss, family).toContain(`font-family: '${family}';`);
  });
});

describe('sizes, colours and shapes', () => {
  it('keeps the stored values', () => {
    expect(FONT_SIZES).toEqual(['13px', '15px', '17px', '20px', '24px']);
    expect(TEXT_COLORS).toHaveLength(12);
    for (const color of [...TEXT_COLORS, ...INK_COLORS]) expect(color).toMatch(/^#[0-9a-f]{6}$/);
    expect(INK_COLORS).toEqual(['#2a2a2a', '#1f4e8c', '#a63a2b', '#2f6b3a']);
    expect(SHAPE_CHOICES.map((s) => s.kind)).toEqual([
      'rectangle', 'rounded', 'ellipse', 'triangle', 'rtriangle', 'diamond', 'pentagon',
      'hexagon', 'star', 'heart', 'arrow', 'plus', 'chevron', 'line',
    ]);
    expect(SHAPE_CHOICES.find((s) => s.label === 'Cross')?.kind).toBe('plus');
  });
});

// The fixed lists the toolbar offers. Their values are written into stored
// pages (font families, sizes, colours, shape kinds): never change one.

import type { ShapeKind } from '../../data/types';

export type FontGroupId = 'basic' | 'hand' | 'serif' | 'sans' | 'display' | 'mono';

export interface FontGroup {
  id: FontGroupId;
  label: string;
}

export interface FontChoice {
  label: string;
  /** The CSS font-family list applied and stored. */
  value: string;
  group: FontGroupId;
}

/** The font menu's groups, in menu order. */
export const FONT_GROUPS: readonly FontGroup[] = [
  { id: 'basic', label: 'Everyday' },
  { id: 'hand', label: 'Handwriting' },
  { id: 'serif', label: 'Book fonts (serif)' },
  { id: 'sans', label: 'Clean fonts (sans-serif)' },
  { id: 'display', label: 'Titles and display' },
  { id: 'mono', label: 'Typewriter and code' },
];

const GENERIC_FAMILY: Record<Exclude<FontGroupId, 'basic'>, string> = {
  hand: 'cursive',
  serif: 'serif',
  sans: 'sans-serif',
  display: 'sans-serif',
  mono: 'monospace',
};

const HAND_MARK = '\u270D';

const BASIC_FONTS: readonly FontChoice[] = [
  { label: 'Serif', value: "'Source Serif 4', Georgia, serif", group: 'basic' },
  { label: 'Sans', value: "'Inter', sans-serif", group: 'basic' },
  { label: 'Mono', value: 'ui-monospace, Menlo, Consolas, monospace', group: 'basic' },
  { label: 'Georgia', value: "Georgia, 'Times New Roman', serif", group: 'basic' },
  { label: 'Times', value: "'Times New Roman', Times, serif", group: 'basic' },
  { label: 'Trebuchet', value: "'Trebuchet MS', sans-serif", group: 'basic' },
  { label: 'Verdana', value: 'Verdana, Geneva, sans-serif', group: 'basic' },
  { label: 'Courier', value: "'Courier New', Courier, monospace", group: 'basic' },
];

/**
 * The bundled families by group, in menu order; a second entry is a label of
 * its own instead of the family name.
 */
const BUNDLED_FAMILIES: readonly [Exclude<FontGroupId, 'basic'>, readonly (string | [string, string])[]][] = [
  [
    'hand',
    [
      'Caveat',
      'Patrick Hand',
      'Indie Flower',
      'Shadows Into Light',
      'Kalam',
      'Gloria Hallelujah',
      'Dancing Script',
      'Homemade Apple',
      'Reenie Beanie',
      'Permanent Marker',
      'Architects Daughter',
      'Covered By Your Grace',
      ['Nanum Pen Script', `${HAND_MARK} Nanum Pen`],
      'Satisfy',
      'Pacifico',
      'Sacramento',
      'Great Vibes',
      'Courgette',
      'Amatic SC',
      'Zeyada',
      'Just Another Hand',
      'Rock Salt',
      'Schoolbell',
      'Short Stack',
      'Walter Turncoat',
      'Handlee',
      'Coming Soon',
      'Neucha',
      'Gaegu',
    ],
  ],
  ['display', ['Lobster', 'Bebas Neue', 'Oswald', 'Abril Fatface', 'Righteous', 'Fredoka']],
  ['serif', ['Lora', 'Merriweather', 'Playfair Display', 'Libre Baskerville', 'EB Garamond', 'Crimson Text']],
  ['sans', ['Roboto', 'Open Sans', 'Lato', 'Montserrat', 'Nunito', 'Poppins']],
  ['mono', ['Roboto Mono', ['Special Elite', 'Special Elite (typewriter)']]],
];

/** Families that come with the application as font files. */
export const BUNDLED_FONT_FAMILIES: readonly string[] = BUNDLED_FAMILIES.flatMap(([, families]) =>
  families.map((f) => (typeof f === 'string' ? f : f[0])),
);

export const FONT_CHOICES: readonly FontChoice[] = [
  ...BASIC_FONTS,
  ...BUNDLED_FAMILIES.flatMap(([group, families]) =>
    families.map((entry): FontChoice => {
      const [family, ownLabel] = typeof entry === 'string' ? [entry, undefined] : entry;
      const label = ownLabel ?? (group === 'hand' ? `${HAND_MARK} ${family}` : family);
      return { label, value: `'${family}', ${GENERIC_FAMILY[group]}`, group };
    }),
  ),
];

export const FONT_SIZES: readonly string[] = ['13px', '15px', '17px', '20px', '24px'];
/** What the size box shows for text without a size of its own. */
export const DEFAULT_FONT_SIZE = '17px';

export const TEXT_COLORS: readonly string[] = [
  '#2a2a2a',
  '#5c5c5c',
  '#a63a2b',
  '#c2751b',
  '#8a6d1f',
  '#2f6b3a',
  '#1f4e8c',
  '#5b3a8c',
  '#a63a7a',
  '#000000',
  '#ffffff',
  '#0e7c86',
];
/** The colour of text without a colour of its own. */
export const DEFAULT_TEXT_COLOR = '#2a2a2a';

/** Pen colours; the first is the default pen's. */
export const INK_COLORS: readonly string[] = ['#2a2a2a', '#1f4e8c', '#a63a2b', '#2f6b3a'];

/** A shape's picture in the popover, on a 24 by 24 grid. */
export type ShapeIcon =
  | { rect: { x: number; y: number; width: number; height: number; rx?: number } }
  | { ellipse: { cx: number; cy: number; rx: number; ry: number } }
  | { polygon: string }
  | { path: string }
  | { line: { x1: number; y1: number; x2: number; y2: number } };

export interface ShapeChoice {
  kind: Exclude<ShapeKind, 'note'>;
  label: string;
  icon: ShapeIcon;
}

export const SHAPE_CHOICES: readonly ShapeChoice[] = [
  { kind: 'rectangle', label: 'Rectangle', icon: { rect: { x: 3, y: 5, width: 18, height: 14 } } },
  { kind: 'rounded', label: 'Rounded rectangle', icon: { rect: { x: 3, y: 5, width: 18, height: 14, rx: 5 } } },
  { kind: 'ellipse', label: 'Ellipse', icon: { ellipse: { cx: 12, cy: 12, rx: 9, ry: 7 } } },
  { kind: 'triangle', label: 'Triangle', icon: { polygon: '12,4 21,20 3,20' } },
  { kind: 'rtriangle', label: 'Right triangle', icon: { polygon: '4,4 4,20 20,20' } },
  { kind: 'diamond', label: 'Diamond', icon: { polygon: '12,3 21,12 12,21 3,12' } },
  { kind: 'pentagon', label: 'Pentagon', icon: { polygon: '12,3 21,10 17,20 7,20 3,10' } },
  { kind: 'hexagon', label: 'Hexagon', icon: { polygon: '7,4 17,4 22,12 17,20 7,20 2,12' } },
  { kind: 'star', label: 'Star', icon: { polygon: '12,2 15,9 22,9 16,14 18,21 12,17 6,21 8,14 2,9 9,9' } },
  { kind: 'heart', label: 'Heart', icon: { path: 'M12 21 C3 14 1 8 6 5 C9 3 11 5 12 7 C13 5 15 3 18 5 C23 8 21 14 12 21Z' } },
  { kind: 'arrow', label: 'Arrow', icon: { polygon: '2,9 13,9 13,4 22,12 13,20 13,15 2,15' } },
  { kind: 'plus', label: 'Cross', icon: { polygon: '9,3 15,3 15,9 21,9 21,15 15,15 15,21 9,21 9,15 3,15 3,9 9,9' } },
  { kind: 'chevron', label: 'Chevron', icon: { polygon: '2,5 14,5 22,12 14,19 2,19 9,12' } },
  { kind: 'line', label: 'Line', icon: { line: { x1: 3, y1: 12, x2: 21, y2: 12 } } },
];

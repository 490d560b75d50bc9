import type { ReactNode } from 'react';
import type { ShapeIcon } from './catalogues';

function Icon({ children, stroke = 1.8, size = 18 }: { children: ReactNode; stroke?: number; size?: number }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={stroke}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const PictureIcon = () => (
  <Icon>
    <rect x="3" y="5" width="18" height="14" rx="2" />
    <circle cx="9" cy="10" r="1.8" />
    <path d="M3 17l5-5 4 4 3-3 6 5" />
  </Icon>
);

export const CalendarIcon = () => (
  <Icon>
    <rect x="3" y="5" width="18" height="16" rx="2" />
    <path d="M3 10h18M8 3v4M16 3v4" />
  </Icon>
);

export const BinIcon = () => (
  <Icon>
    <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" />
  </Icon>
);

export const NoteIcon = () => (
  <Icon>
    <path d="M4 4h16v11l-5 5H4z" />
    <path d="M15 20v-5h5M8 9h8M8 13h5" />
  </Icon>
);

export const HighlighterIcon = () => (
  <Icon>
    <path d="M15 4l5 5-8 8-5-5z" />
    <path d="M7 12l-2 5 2 2 5-2M4 20h6" />
  </Icon>
);

export const EraserIcon = () => (
  <Icon stroke={1.7}>
    <path d="M16 4l5 5-10 10H6l-3-3z" />
    <path d="M9 10l5 5M11 19h10" />
  </Icon>
);

export const PipetteIcon = () => (
  <Icon stroke={1.7}>
    <path d="M17 3l4 4-3 3-4-4z" />
    <path d="M14 6L5 15v4h4l9-9M12 8l4 4" />
  </Icon>
);

/** A shape's picture in the shape popover. */
export function ShapeChoiceIcon({ icon, color }: { icon: ShapeIcon; color: string }) {
  let body: ReactNode;
  if ('rect' in icon) body = <rect {...icon.rect} />;
  else if ('ellipse' in icon) body = <ellipse {...icon.ellipse} />;
  else if ('polygon' in icon) body = <polygon points={icon.polygon} />;
  else if ('path' in icon) body = <path d={icon.path} />;
  else body = <line {...icon.line} />;
  return (
    <svg width={24} height={24} viewBox="0 0 24 24" fill="none" stroke={color} strokeWidth={1.8} aria-hidden="true">
      {body}
    </svg>
  );
}

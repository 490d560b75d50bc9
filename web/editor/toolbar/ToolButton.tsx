import type { ReactNode } from 'react';

export interface ButtonProps {
  title: string;
  label?: string;
  on?: boolean;
  disabled?: boolean;
  wide?: boolean;
  onClick: () => void;
  children: ReactNode;
}

/** A toolbar button; `on` makes it a pressed toggle. */
export function ToolButton({ title, label, on, disabled, wide, onClick, children }: ButtonProps) {
  return (
    <button
      type="button"
      className={`${wide ? 'tb-wide-btn' : 'tb-btn'}${on ? ' on' : ''}`}
      title={title}
      aria-label={label ?? title}
      aria-pressed={on === undefined ? undefined : on}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

import type { ReactNode } from 'react';
import { ToolButton, type ButtonProps } from './ToolButton';

interface PopoverButtonProps extends Omit<ButtonProps, 'on'> {
  /** Whether its popover is shown. */
  open: boolean;
  /** Drawn pressed; while the popover is open when not given. */
  on?: boolean;
  /** Mounted only while open. */
  popover: ReactNode;
}

/** A toolbar button with the popover it opens below it. The toolbar finds the
 * pair through the wrapper: a press outside it closes the popover, and Escape
 * gives the focus back to its button. */
export function PopoverButton({ open, on = open, popover, ...button }: PopoverButtonProps) {
  return (
    <div className="pop-wrap">
      <ToolButton {...button} on={on} />
      {open && popover}
    </div>
  );
}

import type { FocusEvent } from 'react';
import type { ArrowKeys } from './useArrowMove';

/** What the element of a placed object listens to: arrows move it, its own focus selects it. */
export interface ObjectKeys extends ArrowKeys {
  onFocus: (event: FocusEvent<HTMLElement>) => void;
}

/** The object's handlers: focus reaching the object itself (Tab) selects it, as a press does. */
export const objectKeys = (arrows: ArrowKeys, select: () => void): ObjectKeys => ({
  ...arrows,
  onFocus: (event) => {
    if (event.target === event.currentTarget) select();
  },
});

/** Whether a key aimed at `target` belongs to a text field (a note's text, the page's text). */
export const isTextTarget = (target: EventTarget | null) =>
  target instanceof Element && target.closest('input, textarea, [contenteditable="true"]') !== null;

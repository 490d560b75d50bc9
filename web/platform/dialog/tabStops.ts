const CANDIDATES = 'a[href], button, input, select, textarea, [tabindex], [contenteditable="true"]';

function isShown(el: HTMLElement): boolean {
  return typeof el.checkVisibility === 'function' ? el.checkVisibility() : true;
}

/** A radio button that Tab passes over: another of its group is checked, or, with none checked, comes first. */
function isSkippedRadio(el: HTMLElement, all: HTMLElement[]): boolean {
  if (!(el instanceof HTMLInputElement) || el.type !== 'radio' || !el.name || el.checked) return false;
  const group = all.filter((other) => other instanceof HTMLInputElement && other.type === 'radio' && other.name === el.name);
  return group.some((other) => (other as HTMLInputElement).checked) || group[0] !== el;
}

/** The elements of `box` that Tab stops at, in document order. */
export function tabStops(box: HTMLElement): HTMLElement[] {
  const all = [...box.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (el) =>
      el.tabIndex >= 0 &&
      !(el as HTMLButtonElement).disabled &&
      !(el instanceof HTMLInputElement && el.type === 'hidden') &&
      !el.closest('[inert]') &&
      isShown(el),
  );
  return all.filter((el) => !isSkippedRadio(el, all));
}

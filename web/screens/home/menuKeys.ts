/**
 * Where a key moves the focus among `count` menu items from item `from` (-1
 * when none has it): the arrows step and wrap around, Home and End go to the
 * ends; null for other keys.
 */
export function menuTarget(key: string, from: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return (from + 1) % count;
    case 'ArrowUp':
      return from <= 0 ? count - 1 : from - 1;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

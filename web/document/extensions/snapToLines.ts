/** A height rounded up to whole ruled lines, at least one. */
export function snapToLines(height: number, unit: number): number {
  return Math.max(unit, Math.ceil(height / unit) * unit);
}

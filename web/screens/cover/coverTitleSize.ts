/** The cover title's font size for a title of `length` characters. */
export function coverTitleSize(length: number): string {
  if (length <= 14) return 'clamp(34px, 6vw, 54px)';
  if (length <= 30) return 'clamp(28px, 4.6vw, 40px)';
  if (length <= 60) return 'clamp(22px, 3.6vw, 30px)';
  return 'clamp(18px, 3vw, 24px)';
}

/** Day, month and year texts of a date control, each as typed. */
export interface DateParts {
  day: string;
  month: string;
  year: string;
}

export const EMPTY_DATE_PARTS: DateParts = { day: '', month: '', year: '' };

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The parts of a stored date as written; anything else is no date. */
export function splitDate(value: string): DateParts {
  const match = DATE_TEXT.exec(value);
  return match ? { year: match[1], month: match[2], day: match[3] } : EMPTY_DATE_PARTS;
}

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));
const pad = (n: number, width: number) => String(n).padStart(width, '0');

/**
 * The date to hand out for these parts: a complete date (limited to sane
 * ranges, the day not checked against the month), "" when every part was
 * cleared from a stored date, or null when nothing is to be handed out.
 */
export function composeDate(parts: DateParts, current: string): string | null {
  const { day, month, year } = parts;
  if (day && month && year.length === 4) {
    const d = clamp(Number(day) || 1, 1, 31);
    const m = clamp(Number(month) || 1, 1, 12);
    const y = clamp(Number(year) || 2000, 1900, 2200);
    return `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;
  }
  if (!day && !month && !year && current !== '') return '';
  return null;
}

/** Only the digits of a box's content, cut to the box's length. */
export function digitsOnly(text: string, length: number): string {
  return text.replace(/\D/g, '').slice(0, length);
}

/**
 * A stored date read as local midnight of its day, so that it shows as the
 * same calendar day in every time zone; null when it is no date.
 */
export function localDate(value: string): Date | null {
  const match = DATE_TEXT.exec(value);
  return match ? new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3])) : null;
}

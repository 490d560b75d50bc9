// Dates and initials on the shelf's covers.

import { localDate } from '../../editor/dateText';
import { HOME_TEXTS } from './constants';

const SHORT_DATE: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };
const TIME: Intl.DateTimeFormatOptions = { hour: 'numeric', minute: '2-digit' };

// Making a formatter costs far more than using one, and a shelf of 500
// notebooks writes 1,500 labels: formatters are made once per locale, time
// zone and pattern.
const formatters = new Map<string, Intl.DateTimeFormat>();

function format(date: Date, locale: string | undefined, options: Intl.DateTimeFormatOptions): string {
  // The system's time zone may change while the app runs; its offsets tell.
  const zone = `${new Date(2000, 0, 1).getTimezoneOffset()},${new Date(2000, 6, 1).getTimezoneOffset()}`;
  const key = `${locale ?? ''}|${zone}|${options === TIME ? 't' : 'd'}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, formatter);
  }
  return formatter.format(date);
}

/**
 * A stored date (yyyy-mm-dd) as its calendar day in the reader's locale, the
 * same day in every time zone; "" for no date.
 */
export function shortDateLabel(date: string, locale?: string): string {
  const day = localDate(date);
  return day ? format(day, locale, SHORT_DATE) : '';
}

/** "Opened <date> · <time>" of a moment, or "Never opened". */
export function openedLabel(time: number | undefined, locale?: string): string {
  if (time === undefined) return HOME_TEXTS.neverOpened;
  const moment = new Date(time);
  return `${HOME_TEXTS.opened}${format(moment, locale, SHORT_DATE)} \u00b7 ${format(moment, locale, TIME)}`;
}

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * The first whole character of the trimmed owner, upper-cased: never half a
 * surrogate pair, and an accent stays with its letter.
 */
export function ownerInitial(owner: string): string {
  const first = graphemes.segment(owner.trim())[Symbol.iterator]().next();
  return first.done ? '' : first.value.segment.toUpperCase();
}

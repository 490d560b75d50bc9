// Dates and initials on the shelf's covers.

import { localDate } from '../../editor/dateText';
import { HOME_TEXTS } from './constants';

const SHORT_DATE: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };
const TIME: Intl.DateTimeFormatOptions = { hour: 'numeric', minute: '2-digit' };

/// A stored date (yyyy-mm-dd) as its calendar day in the reader's locale, the
/// same day in every time zone; "" for no date.
export function shortDateLabel(date: string, locale?: string): string {
  return localDate(date)?.toLocaleDateString(locale, SHORT_DATE) ?? '';
}

/// "Opened <date> · <time>" of a moment, or "Never opened".
export function openedLabel(time: number | undefined, locale?: string): string {
  if (time === undefined) return HOME_TEXTS.neverOpened;
  const moment = new Date(time);
  return `${HOME_TEXTS.opened}${moment.toLocaleDateString(locale, SHORT_DATE)} \u00b7 ${moment.toLocaleTimeString(locale, TIME)}`;
}

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/// The first whole character of the trimmed owner, upper-cased: never half a
/// surrogate pair, and an accent stays with its letter.
export function ownerInitial(owner: string): string {
  const first = graphemes.segment(owner.trim())[Symbol.iterator]().next();
  return first.done ? '' : first.value.segment.toUpperCase();
}

import { COVER_TEXTS as T } from './constants';

const DATE: Intl.DateTimeFormatOptions = { weekday: 'long', day: 'numeric', month: 'short', year: 'numeric' };
const TIME: Intl.DateTimeFormatOptions = { hour: 'numeric', minute: '2-digit' };

/** The opening before the present one, or "Not opened before". */
export function lastOpenedLabel(prevOpenedAt: number | undefined, locale?: string): string {
  if (prevOpenedAt === undefined) return T.notOpened;
  const moment = new Date(prevOpenedAt);
  return T.lastOpened + moment.toLocaleDateString(locale, DATE) + T.at + moment.toLocaleTimeString(locale, TIME);
}

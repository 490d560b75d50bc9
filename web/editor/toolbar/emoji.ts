import { EMOJI_CATEGORIES, FLAG_REGIONS, FLAGS_MARKER, type EmojiCategory } from './emojiCatalogue';
import { EMOJI_KEYWORDS } from './emojiKeywords';

const REGIONAL_INDICATOR_A = 0x1f1e6;

/** A region code as its flag: two regional-indicator letters. */
export function regionFlag(code: string): string {
  return String.fromCodePoint(...[...code.toUpperCase()].map((c) => REGIONAL_INDICATOR_A + c.charCodeAt(0) - 65));
}

export const COUNTRY_FLAGS: readonly string[] = FLAG_REGIONS.map(regionFlag);

/** A category's emoji in display order, the country flags in place of the marker. */
export function categoryEmoji(category: EmojiCategory): string[] {
  return category.items.split(' ').flatMap((item) => (item === FLAGS_MARKER ? COUNTRY_FLAGS : [item]));
}

/** Every emoji once, in tab order: the order of search results. */
export const EMOJI_CATALOGUE: readonly string[] = [...new Set(EMOJI_CATEGORIES.flatMap(categoryEmoji))];

export function stripVariationSelectors(text: string): string {
  return text.replaceAll('\uFE0F', '');
}

/** An emoji's keywords, its name first. */
export function emojiKeywords(emoji: string, table: Readonly<Record<string, string>> = EMOJI_KEYWORDS): string[] {
  const entry = table[stripVariationSelectors(emoji)];
  return entry ? entry.split(' ') : [];
}

/**
 * The emoji whose keywords begin with every word of `query`: those with
 * every word as a whole keyword first, each group in catalogue order.
 */
export function searchEmoji(query: string, table: Readonly<Record<string, string>> = EMOJI_KEYWORDS): string[] {
  const words = query.toLowerCase().split(/[\s,]+/).filter(Boolean);
  if (words.length === 0) return [];
  const exact: string[] = [];
  const prefix: string[] = [];
  for (const emoji of EMOJI_CATALOGUE) {
    const keywords = emojiKeywords(emoji, table);
    if (!words.every((w) => keywords.some((k) => k.startsWith(w)))) continue;
    (words.every((w) => keywords.includes(w)) ? exact : prefix).push(emoji);
  }
  return [...exact, ...prefix];
}

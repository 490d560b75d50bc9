import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { renderKeywordsModule } from '../../../tools/emoji-keywords.mjs';
import { COUNTRY_FLAGS, EMOJI_CATALOGUE, searchEmoji, stripVariationSelectors } from './emoji';
import { EMOJI_CATEGORIES } from './emojiCatalogue';
import { EMOJI_KEYWORDS } from './emojiKeywords';

const ZWJ = '\u200D';
const VS = '\uFE0F';
const graphemes = (text: string) => [...new Intl.Segmenter('en', { granularity: 'grapheme' }).segment(text)].length;
const flagOf = (code: string) => String.fromCodePoint(...[...code].map((c) => 0x1f1e6 + c.charCodeAt(0) - 65));
const RED_HEART = `\u2764${VS}`;

describe('emoji catalogue', () => {
  it('holds 995 distinct emoji, each one grapheme, the categories at their counts', () => {
    expect(EMOJI_CATALOGUE).toHaveLength(995);
    expect(new Set(EMOJI_CATALOGUE).size).toBe(995);
    for (const emoji of EMOJI_CATALOGUE) expect(graphemes(emoji), emoji).toBe(1);
    expect(EMOJI_CATEGORIES.map((c) => [c.id, c.items.split(' ').length])).toEqual([
      ['smileys', 106],
      ['people', 71],
      ['hearts', 92],
      ['nature', 140],
      ['food', 112],
      ['activities', 70],
      ['travel', 76],
      ['objects', 121],
      ['flags', 8],
    ]);
  });

  it('joins the profession and flag sequences with zero-width joiners', () => {
    const people = EMOJI_CATEGORIES.find((c) => c.id === 'people')!.items.split(' ');
    const professions = ['\u{1F4BB}', '\u{1F393}', '\u{1F3EB}', `\u2695${VS}`, '\u{1F373}', '\u{1F3A8}', '\u{1F680}'];
    for (const tail of professions) expect(people).toContain(`\u{1F9D1}${ZWJ}${tail}`);
    expect(EMOJI_CATALOGUE).toContain(`\u{1F3F3}${VS}${ZWJ}\u{1F308}`);
    expect(EMOJI_CATALOGUE).toContain(`\u{1F3F4}${ZWJ}\u2620${VS}`);
    expect(EMOJI_CATALOGUE[0]).toBe('\u{1F600}');
    expect(EMOJI_CATALOGUE).toContain(RED_HEART);
  });

  it('ends with the 200 country flags from Andorra to Zimbabwe', () => {
    expect(COUNTRY_FLAGS).toHaveLength(200);
    expect(COUNTRY_FLAGS[0]).toBe(flagOf('AD'));
    expect(COUNTRY_FLAGS[199]).toBe(flagOf('ZW'));
    expect(EMOJI_CATALOGUE.slice(-200)).toEqual(COUNTRY_FLAGS);
  });
});

describe('emoji keywords', () => {
  it('has one entry per emoji, keyed without U+FE0F, name first, the rest sorted, no word twice, 1 to 19 words', () => {
    expect(Object.keys(EMOJI_KEYWORDS).sort()).toEqual(EMOJI_CATALOGUE.map(stripVariationSelectors).sort());
    for (const [key, text] of Object.entries(EMOJI_KEYWORDS)) {
      expect(key).not.toContain(VS);
      const words = text.split(' ');
      expect(words.length, key).toBeGreaterThanOrEqual(1);
      expect(words.length, key).toBeLessThanOrEqual(19);
      expect(new Set(words).size, key).toBe(words.length);
      expect(text).toBe(text.toLowerCase());
    }
    expect(Object.keys(EMOJI_KEYWORDS)).toContain(`\u{1F9D1}${ZWJ}\u{1F4BB}`);
  });

  it.each([
    ['\u{1F600}', 'grinning face cheerful cheery grin happy laugh nice smile smiling teeth'],
    [flagOf('BS'), 'flag: bahamas bs flag'],
    ['\u270F', 'pencil'],
  ])('gives %s the words %j', (emoji, words) => {
    expect(EMOJI_KEYWORDS[emoji]).toBe(words);
  });

  it('is what the script writes from the locked CLDR packages', () => {
    const committed = readFileSync('web/editor/toolbar/emojiKeywords.ts', 'utf8');
    expect(renderKeywordsModule(EMOJI_CATALOGUE)).toBe(committed);
  });
});

describe('searchEmoji', () => {
  it('finds the red heart by both its words in either order, with the selector stripped for the lookup', () => {
    const found = searchEmoji('heart red');
    expect(found).toContain(RED_HEART);
    expect(searchEmoji('red, heart')).toEqual(found);
  });

  it('lists prefix matches in catalogue order when nothing matches exactly', () => {
    const found = searchEmoji('smil');
    expect(found.length).toBeGreaterThan(3);
    const order = found.map((e) => EMOJI_CATALOGUE.indexOf(e));
    expect(order).toEqual([...order].sort((a, b) => a - b));
    for (const emoji of found) expect(EMOJI_KEYWORDS[stripVariationSelectors(emoji)].split(' ').some((w) => w.startsWith('smil'))).toBe(true);
  });

  it('puts exact matches before prefix matches, each group in catalogue order', () => {
    const found = searchEmoji('cat');
    const exact = (e: string) => EMOJI_KEYWORDS[stripVariationSelectors(e)].split(' ').includes('cat');
    const firstPrefix = found.findIndex((e) => !exact(e));
    expect(firstPrefix).toBeGreaterThan(0);
    expect(found.slice(firstPrefix).every((e) => !exact(e))).toBe(true);
    for (const group of [found.slice(0, firstPrefix), found.slice(firstPrefix)]) {
      const order = group.map((e) => EMOJI_CATALOGUE.indexOf(e));
      expect(order).toEqual([...order].sort((a, b) => a - b));
    }
  });

  it.each([
    ['zw', [flagOf('ZW')]],
    ['ZW', [flagOf('ZW')]],
    ['', []],
    ['  , ', []],
    ['zzzzqq', []],
  ])('%j gives %j', (query, result) => {
    expect(searchEmoji(query)).toEqual(result);
  });

  it('matches the flags first keyword with its colon', () => {
    const found = searchEmoji('flag:');
    expect(found).toHaveLength(200);
  });
});

// Writes web/editor/toolbar/emojiKeywords.ts: the search words of every emoji
// of the toolbar's catalogue, from the Unicode CLDR English annotations of the
// locked npm packages cldr-annotations-full and cldr-annotations-derived-full.
// Run: node tools/emoji-keywords.mjs   (a unit test reruns it and compares)

import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const OUT = 'web/editor/toolbar/emojiKeywords.ts';
const CATALOGUE = 'web/editor/toolbar/emojiCatalogue.ts';
const MAX_WORDS = 19;

const strip = (text) => text.replaceAll('\uFE0F', '');

/** CLDR's English annotations, keyed by emoji without variation selectors. */
export function readCldr() {
  const plain = require('cldr-annotations-full/annotations/en/annotations.json').annotations.annotations;
  const derived = require('cldr-annotations-derived-full/annotationsDerived/en/annotations.json').annotationsDerived.annotations;
  return { ...derived, ...plain };
}

const REGIONAL_A = 0x1f1e6;
/** The region code of a flag of two regional-indicator letters, else null. */
function regionOf(emoji) {
  const points = [...emoji].map((c) => c.codePointAt(0));
  if (points.length !== 2 || points.some((p) => p < REGIONAL_A || p > REGIONAL_A + 25)) return null;
  return String.fromCharCode(...points.map((p) => p - REGIONAL_A + 97));
}

const words = (text) => text.toLowerCase().split(/\s+/).filter(Boolean);

/**
 * One emoji's keyword text: its name's words (a flag's region code after
 * them), then the other words in alphabetical order, no word twice.
 */
export function keywordsOf(emoji, cldr) {
  const key = strip(emoji);
  const entry = cldr[key];
  if (!entry) throw new Error(`No CLDR annotation for ${JSON.stringify(key)}`);
  const name = words(entry.tts[0]);
  const region = regionOf(key);
  if (region) name.push(region);
  const head = [...new Set(name)];
  const rest = [...new Set((entry.default ?? []).flatMap(words))]
    .filter((w) => !head.includes(w))
    .sort();
  return [...head, ...rest].slice(0, MAX_WORDS).join(' ');
}

/** The module text for `catalogue` (every emoji once, in catalogue order). */
export function renderKeywordsModule(catalogue, cldr = readCldr()) {
  const lines = catalogue.map((emoji) => `  ${JSON.stringify(strip(emoji))}: ${JSON.stringify(keywordsOf(emoji, cldr))},`);
  return [
    '// Written by tools/emoji-keywords.mjs from the Unicode CLDR English emoji',
    '// annotations; do not edit by hand. Keys are the emoji without U+FE0F.',
    '',
    'export const EMOJI_KEYWORDS: Readonly<Record<string, string>> = {',
    ...lines,
    '};',
    '',
  ].join('\n');
}

const unescape = (text) => text.replace(/\\u([0-9A-Fa-f]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const flag = (code) => String.fromCodePoint(...[...code].map((c) => REGIONAL_A + c.charCodeAt(0) - 65));

/** The catalogue as the toolbar builds it, read from its source. */
function readCatalogue() {
  const source = readFileSync(CATALOGUE, 'utf8');
  const regions = [...source.slice(source.indexOf('FLAG_REGIONS')).matchAll(/'([A-Z ]+)'/g)].map((m) => m[1]).join('').split(' ').filter(Boolean);
  const items = [...source.matchAll(/items: '([^']*)'/g)].flatMap((m) => unescape(m[1]).split(' '));
  return [...new Set(items.flatMap((item) => (item === 'FLAGS' ? regions.map(flag) : [item])))];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(OUT, renderKeywordsModule(readCatalogue()));
  console.log(`Wrote ${OUT}`);
}

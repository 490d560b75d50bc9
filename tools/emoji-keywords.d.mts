export type CldrAnnotations = Record<string, { default?: string[]; tts: string[] }>;
export function readCldr(): CldrAnnotations;
export function keywordsOf(emoji: string, cldr: CldrAnnotations): string;
export function renderKeywordsModule(catalogue: readonly string[], cldr?: CldrAnnotations): string;

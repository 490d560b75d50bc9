export const EMOJI_KEYWORDS: Readonly<Record<string, string>> = {};

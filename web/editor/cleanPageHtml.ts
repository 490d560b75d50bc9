import DOMPurify from 'dompurify';

// Pages are drawn over and over (page turns, print sheets) with the same HTML.
const CACHE_LIMIT = 64;
const cache = new Map<string, string>();

/**
 * Stored page HTML made safe to show: DOMPurify's default rules, which drop
 * scripts and event-handler attributes. Cached on the HTML itself.
 */
export function cleanPageHtml(html: string): string {
  const hit = cache.get(html);
  if (hit !== undefined) {
    // Most recently used last, so the oldest entry is the first to go.
    cache.delete(html);
    cache.set(html, hit);
    return hit;
  }
  const clean = DOMPurify.sanitize(html);
  cache.set(html, clean);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return clean;
}

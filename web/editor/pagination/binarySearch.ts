/**
 * The largest n in lo..hi for which `fits` (n) holds, when `fits` holds up
 * to some value and fails above it. Returns lo when nothing above lo fits;
 * `fits` is never asked about lo itself.
 */
export function lastFitting(lo: number, hi: number, fits: (n: number) => boolean): number {
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/**
 * The same answer as `lastFitting`, found from the low end: lo + 1, lo + 2,
 * lo + 4… until one fails, then halving between the last that fitted and
 * it. Where the answer lies close to lo, as when a keystroke frees room for
 * a word or two, it asks `fits` two or three times instead of about
 * log2 (hi - lo).
 */
export function lastFittingFromLow(lo: number, hi: number, fits: (n: number) => boolean): number {
  const start = lo;
  for (let step = 1; lo < hi; step *= 2) {
    const probe = Math.min(hi, start + step);
    if (!fits(probe)) return lastFitting(lo, probe - 1, fits);
    lo = probe;
  }
  return lo;
}

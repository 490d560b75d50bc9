/// The largest n in lo..hi for which `fits` (n) holds, when `fits` holds up
/// to some value and fails above it. Returns lo when nothing above lo fits;
/// `fits` is never asked about lo itself.
export function lastFitting(lo: number, hi: number, fits: (n: number) => boolean): number {
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

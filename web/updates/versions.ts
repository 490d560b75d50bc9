// The order of version texts and the rule that makes an update required.

interface Version {
  core: number[];
  preRelease: string[] | null;
}

function parse(text: string): Version {
  let rest = text.trim();
  if (rest.startsWith('v') || rest.startsWith('V')) rest = rest.slice(1);
  const plus = rest.indexOf('+');
  if (plus >= 0) rest = rest.slice(0, plus);
  const [core, ...pre] = rest.split('-');
  return {
    core: core.split('.').map((part) => {
      const digits = /^[0-9]+/.exec(part);
      return digits ? Number(digits[0]) : 0;
    }),
    preRelease: pre.length > 0 ? pre.join('-').split('.') : null,
  };
}

const NUMERIC = /^[0-9]+$/;

function compareIdentifiers(a: string, b: string): number {
  const numericA = NUMERIC.test(a);
  const numericB = NUMERIC.test(b);
  if (numericA && numericB) {
    // Numbers of any length: without leading zeros the longer is larger.
    const x = a.replace(/^0+(?=.)/, '');
    const y = b.replace(/^0+(?=.)/, '');
    if (x.length !== y.length) return x.length < y.length ? -1 : 1;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (numericA !== numericB) return numericA ? -1 : 1;
  // By UTF-16 code units.
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * -1, 0 or 1: core numbers first (a missing position counts 0), then a
 * pre-release sorts below its release and two pre-releases compare
 * identifier by identifier; one leading "v" and build metadata are ignored.
 */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = parse(a);
  const right = parse(b);
  for (let i = 0; i < Math.max(left.core.length, right.core.length); i++) {
    const x = left.core[i] ?? 0;
    const y = right.core[i] ?? 0;
    if (x !== y) return x < y ? -1 : 1;
  }
  if (!left.preRelease && !right.preRelease) return 0;
  if (!left.preRelease || !right.preRelease) return left.preRelease ? -1 : 1;
  const l = left.preRelease;
  const r = right.preRelease;
  for (let i = 0; i < Math.min(l.length, r.length); i++) {
    const order = compareIdentifiers(l[i], r[i]);
    if (order !== 0) return order < 0 ? -1 : 1;
  }
  return l.length === r.length ? 0 : l.length < r.length ? -1 : 1;
}

/**
 * True when the manifest says so (`required` exactly true) or the running
 * version is below its `minimumVersion`.
 */
export function isUpdateRequired(rawManifest: unknown, runningVersion: string): boolean {
  if (typeof rawManifest !== 'object' || rawManifest === null || Array.isArray(rawManifest)) return false;
  const manifest = rawManifest as { required?: unknown; minimumVersion?: unknown };
  if (manifest.required === true) return true;
  return typeof manifest.minimumVersion === 'string' && compareVersions(runningVersion, manifest.minimumVersion) === -1;
}

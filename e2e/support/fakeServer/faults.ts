import { seededRandom } from '../../../web/test/seededRandom';

/**
 * What can go wrong with one request:
 * - a status: the provider's error answer of that status, the route not run;
 * - `quota`: Drive's 403 for a full Drive;
 * - `expired-token`, `revoked-token`: the answers to an expired access token
 *   (Drive's 401) and to a revoked refresh token (the token endpoint's 400);
 * - `hang`: never answered;
 * - `drop-before`, `drop-after`: the connection closed before the route
 *   runs, or after it ran and changed the state, with no answer either way;
 * - `truncate`: the route's answer, cut to half its body, then the
 *   connection closed;
 * - `stall`: the route's headers and half its body, then nothing more;
 * - `delay`: the route runs at once, its answer leaves once the rule's
 *   `until` has settled.
 */
export type FaultKind =
  | 401
  | 403
  | 500
  | 503
  | 'quota'
  | 'expired-token'
  | 'revoked-token'
  | 'hang'
  | 'drop-before'
  | 'drop-after'
  | 'truncate'
  | 'stall'
  | 'delay';

export interface FaultRule {
  kind: FaultKind;
  method?: string;
  /** Matches the path and query: a RegExp, or a text the path starts with. */
  path?: RegExp | string;
  /** How many matching requests it hits (default 1). */
  times?: number;
  /** For `delay`: what the answer waits for. */
  until?: Promise<unknown>;
  /**
   * Only requests whose Authorization header this accepts (one app's
   * tokens, say, when several share the fake).
   */
  from?: (authorization: string) => boolean;
}

export interface TakenFault {
  kind: FaultKind;
  until?: Promise<unknown>;
}

export interface FaultSource {
  take(method: string, path: string, authorization?: string): TakenFault | undefined;
}

function matches(
  rule: Pick<FaultRule, 'method' | 'path' | 'from'>,
  method: string,
  path: string,
  authorization: string,
): boolean {
  if (rule.method && rule.method !== method) return false;
  if (rule.from && !rule.from(authorization)) return false;
  if (rule.path === undefined) return true;
  return typeof rule.path === 'string' ? path.startsWith(rule.path) : rule.path.test(path);
}

/**
 * Faults by rule (first matching rule wins, used up after `times`), or drawn
 * from a seeded random source so that a printed seed replays a run.
 */
export class Faults implements FaultSource {
  private rules: FaultRule[] = [];
  private random: { draw: () => number; rate: number; kinds: FaultKind[]; scope: Omit<FaultRule, 'kind'> } | null =
    null;
  /** Every fault handed out, in order. */
  readonly applied: { method: string; path: string; kind: FaultKind }[] = [];

  add(rule: FaultRule): void {
    this.rules.push({ times: 1, ...rule });
  }

  randomly(seed: number, rate: number, kinds: FaultKind[], scope: Omit<FaultRule, 'kind'> = {}): void {
    this.random = { draw: seededRandom(seed), rate, kinds, scope };
  }

  clear(): void {
    this.rules.length = 0;
    this.random = null;
  }

  take(method: string, path: string, authorization = ''): TakenFault | undefined {
    const index = this.rules.findIndex(
      (rule) => (rule.times ?? 1) > 0 && matches(rule, method, path, authorization),
    );
    let kind: FaultKind | undefined;
    let until: Promise<unknown> | undefined;
    if (index >= 0) {
      const rule = this.rules[index];
      rule.times = (rule.times ?? 1) - 1;
      ({ kind, until } = rule);
    } else if (this.random && matches(this.random.scope, method, path, authorization) && this.random.draw() < this.random.rate) {
      kind = this.random.kinds[Math.floor(this.random.draw() * this.random.kinds.length)];
    }
    if (kind === undefined) return undefined;
    this.applied.push({ method, path, kind });
    return { kind, until };
  }
}

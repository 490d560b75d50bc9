// What the fake sign-in provider and the fake Drive hold: clients, codes,
// tokens and files, every content version kept.
import { createHash, randomBytes } from 'node:crypto';
import testClient from '../../../config/test-drive-client.json';

/** The made-up client of test builds; the fake refuses any other. */
export const TEST_CLIENT_ID: string = testClient.clientId;
export const TEST_CLIENT_SECRET: string = testClient.clientSecret;

/**
 * How the fake's consent screen answers: approve, deny, redirect with a
 * state that is not the one sent, or never redirect.
 */
export type Consent = 'approve' | 'deny' | 'wrong-state' | 'never';

export interface FakeFile {
  id: string;
  name: string;
  mimeType: string;
  parents: string[];
  appProperties: Record<string, string>;
  trashed: boolean;
  createdTime: number;
  /** Every content the file was given, oldest first. */
  versions: Buffer[];
  /** Content made up as it is sent, for sizes a test should not hold. */
  generated?: { size: number; declareLength: boolean };
  /** How often its metadata was changed through the API. */
  metadataChanges?: number;
}

interface PendingCode {
  clientId: string;
  redirectUri: string;
  challenge: string;
}

export function sha256(bytes: Buffer | string): string {
  return createHash('sha256').update(bytes).digest('hex');
}

export class FakeGoogleState {
  clientId = TEST_CLIENT_ID;
  clientSecret = TEST_CLIENT_SECRET;
  consent: Consent = 'approve';
  /** `expires_in` of every access token. */
  accessLifetime = 3600;
  /** Bytes Drive may hold (latest contents of all files); none by default. */
  quotaBytes = Number.POSITIVE_INFINITY;
  /** The most files one listing page holds, below what the request asks. */
  pageSizeCap = 1000;

  readonly codes = new Map<string, PendingCode>();
  readonly accessTokens = new Map<string, { expiresAt: number; refresh: string }>();
  readonly refreshTokens = new Map<string, { revoked: boolean }>();
  readonly files = new Map<string, FakeFile>();
  readonly pageTokens = new Map<string, { query: string; offset: number }>();
  /** File ids handed out by generateIds and not yet taken by a new file. */
  readonly generatedIds = new Set<string>();
  /**
   * The refresh token behind the access token that uploaded each content
   * version; versions a test put in have none.
   */
  readonly versionWriters = new WeakMap<Buffer, string>();
  /** The query of every authorization request, in order. */
  readonly authorizations: Record<string, string>[] = [];
  /** Every token request's form, in order (secrets left out). */
  readonly tokenRequests: Record<string, string>[] = [];
  private clock = 0;

  newId(prefix: string): string {
    return prefix + randomBytes(12).toString('base64url');
  }

  newCode(pending: PendingCode): string {
    const code = '4/' + randomBytes(24).toString('base64url');
    this.codes.set(code, pending);
    return code;
  }

  /** A token pair as a sign-in would give it. */
  issueTokens(refresh = 'r-' + randomBytes(24).toString('base64url')): { access: string; refresh: string } {
    if (!this.refreshTokens.has(refresh)) this.refreshTokens.set(refresh, { revoked: false });
    const access = 'ya29.' + randomBytes(24).toString('base64url');
    this.accessTokens.set(access, { expiresAt: Date.now() + this.accessLifetime * 1000, refresh });
    return { access, refresh };
  }

  accessTokenValid(access: string): boolean {
    const entry = this.accessTokens.get(access);
    if (!entry || entry.expiresAt <= Date.now()) return false;
    return !this.refreshTokens.get(entry.refresh)?.revoked;
  }

  expireAccessTokens(): void {
    for (const entry of this.accessTokens.values()) entry.expiresAt = 0;
  }

  /** As when the user withdraws the app's access: every token stops working. */
  revokeAll(): void {
    for (const entry of this.refreshTokens.values()) entry.revoked = true;
  }

  revoke(token: string): boolean {
    const refresh = this.refreshTokens.has(token) ? token : this.accessTokens.get(token)?.refresh;
    const entry = refresh === undefined ? undefined : this.refreshTokens.get(refresh);
    if (!entry || entry.revoked) return false;
    entry.revoked = true;
    return true;
  }

  addFile(fields: Partial<FakeFile> & { name: string }, content?: Buffer): FakeFile {
    const file: FakeFile = {
      id: this.newId('f'),
      mimeType: 'application/octet-stream',
      parents: [],
      appProperties: {},
      trashed: false,
      versions: content ? [content] : [],
      ...fields,
      createdTime: ++this.clock,
    };
    this.files.set(file.id, file);
    return file;
  }

  addFolder(name: string): FakeFile {
    return this.addFile({ name, mimeType: 'application/vnd.google-apps.folder' });
  }

  size(file: FakeFile): number {
    return file.generated?.size ?? file.versions.at(-1)?.length ?? 0;
  }

  usedBytes(): number {
    let used = 0;
    for (const file of this.files.values()) used += this.size(file);
    return used;
  }

  /** Everything the fake holds, for a test to compare or print. */
  dump() {
    return {
      files: [...this.files.values()].map((file) => ({
        id: file.id,
        name: file.name,
        mimeType: file.mimeType,
        parents: file.parents,
        appProperties: file.appProperties,
        trashed: file.trashed,
        versions: file.versions.map((bytes) => ({ size: bytes.length, sha256: sha256(bytes) })),
        ...(file.generated ? { generated: file.generated } : {}),
      })),
      accessTokens: this.accessTokens.size,
      refreshTokens: [...this.refreshTokens.values()].map((entry) => (entry.revoked ? 'revoked' : 'live')),
      pendingCodes: this.codes.size,
      usedBytes: this.usedBytes(),
    };
  }
}

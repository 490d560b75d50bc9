import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { FakeRoute } from './server';

export const MANIFEST_PATH = '/quillhaven/latest.json';
export const PAYLOAD_PATH = '/quillhaven/payload';

/** What the fake update server offers; null offers nothing (404). */
export interface UpdateOffer {
  version: string;
  notes?: string;
  /** The manifest's own keys beside the shell's. */
  extra?: Record<string, unknown>;
  /** The bytes served as the new program. */
  payload: Buffer;
  /** The `.minisig` text, served base64-encoded as the manifest's signature. */
  minisig: string;
  /** Sent as Content-Length (default: the payload's length). */
  announcedLength?: number;
  /**
   * Sends the payload one byte at a time, this many ms apart, while the
   * offer stands.
   */
  trickleMs?: number;
}

export interface UpdateServerState {
  offer: UpdateOffer | null;
  /** The fake's own origin, for the download address in the manifest. */
  origin: string;
}

const PLATFORM = `linux-${process.arch === 'x64' ? 'x86_64' : process.arch === 'arm64' ? 'aarch64' : process.arch}`;

/** The update server: its manifest and the one payload it names. */
export function updateRoutes(state: UpdateServerState): FakeRoute[] {
  return [
    {
      method: 'GET',
      path: /^\/quillhaven\/latest\.json$/,
      handle(_request, response) {
        const offer = state.offer;
        if (!offer) {
          response.writeHead(404).end();
          return;
        }
        const manifest = {
          version: offer.version,
          notes: offer.notes ?? '',
          pub_date: '2026-12-01T00:00:00Z',
          ...offer.extra,
          platforms: {
            [PLATFORM]: {
              url: state.origin + PAYLOAD_PATH,
              signature: Buffer.from(offer.minisig).toString('base64'),
            },
          },
        };
        response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(manifest));
      },
    },
    {
      method: 'GET',
      path: /^\/quillhaven\/payload$/,
      handle(_request, response) {
        const offer = state.offer;
        if (!offer) {
          response.writeHead(404).end();
          return;
        }
        response.writeHead(200, {
          'Content-Type': 'application/octet-stream',
          'Content-Length': String(offer.announcedLength ?? offer.payload.length),
        });
        const trickleMs = offer.trickleMs;
        if (trickleMs === undefined) {
          response.end(offer.payload);
          return;
        }
        let sent = 0;
        const drip = () => {
          if (state.offer !== offer || sent >= offer.payload.length) {
            response.end();
            return;
          }
          response.write(offer.payload.subarray(sent, ++sent));
          setTimeout(drip, trickleMs);
        };
        drip();
      },
    },
  ];
}

/** The test build's throwaway signing key, made by configure beside the program. */
export function buildSecretKey(app: string): string {
  return join(dirname(app), 'update-key', 'minisign.key');
}

/**
 * The trusted comment that the release signing writes: the version the
 * signature vouches for, and the platform.
 */
export const releaseComment = (version: string) => `quillhaven ${version} ${PLATFORM}`;

/**
 * Signs `payload` with `secretKey` by the real minisign tool; gives the
 * `.minisig` text. `legacy` signs the whole file ("Ed") instead of its hash;
 * the trusted comment is the release form for 1.0.10 unless given.
 */
export function signPayload(payload: Buffer, secretKey: string, folder: string, options: { legacy?: boolean; comment?: string } = {}) {
  const file = join(folder, `payload-${Date.now()}-${Math.random().toString(16).slice(2)}`);
  writeFileSync(file, payload);
  const args = ['-S', '-s', secretKey, '-m', file, '-t', options.comment ?? releaseComment('1.0.10')];
  if (options.legacy) args.push('-l');
  execFileSync('minisign', args, { stdio: 'ignore' });
  return readFileSync(`${file}.minisig`, 'utf8');
}

/** A fresh key pair in `folder`; gives the secret key's path. */
export function makeKeyPair(folder: string, name: string): string {
  const secret = join(folder, `${name}.key`);
  execFileSync('minisign', ['-G', '-W', '-p', join(folder, `${name}.pub`), '-s', secret], { stdio: 'ignore' });
  return secret;
}

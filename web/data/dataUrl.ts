// Pictures travel inside `.diary` documents as base64 data URLs.

const FALLBACK_MEDIA_TYPE = 'application/octet-stream';
const BACKUP_IMAGE_FORMATS = ['png', 'jpeg', 'webp'];
const IMAGE_DATA_URL = new RegExp(`^data:image/(${BACKUP_IMAGE_FORMATS.join('|')});base64,[A-Za-z0-9+/=]+$`);
const BASE64 = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');
const PAD = 61; // '='

/** A PNG, JPEG or WebP picture as base64, with nothing after it. */
export function isImageDataUrl(value: unknown): value is string {
  return typeof value === 'string' && IMAGE_DATA_URL.test(value);
}

/** Whether a picture of this media type survives a backup and its restore. */
export function backupKeepsImageType(type: string): boolean {
  return BACKUP_IMAGE_FORMATS.some((format) => type === `image/${format}`);
}

/**
 * The blob as a data URL in ASCII bytes, as it reads inside a JSON string. Written as bytes, not as a string,
 * so that megabytes of pictures need no string building or re-encoding.
 */
export async function blobToDataUrlBytes(blob: Blob): Promise<Uint8Array> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  // Written as JSON would write it: a media type may hold a quote or backslash.
  const head = new TextEncoder().encode(JSON.stringify(`data:${blob.type || FALLBACK_MEDIA_TYPE};base64,`).slice(1, -1));
  const out = new Uint8Array(head.length + Math.ceil(bytes.length / 3) * 4);
  out.set(head);
  let o = head.length;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = BASE64[v >> 18];
    out[o++] = BASE64[(v >> 12) & 63];
    out[o++] = BASE64[(v >> 6) & 63];
    out[o++] = BASE64[v & 63];
  }
  if (i < bytes.length) {
    const v = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8);
    out[o++] = BASE64[v >> 18];
    out[o++] = BASE64[(v >> 12) & 63];
    out[o++] = i + 1 < bytes.length ? BASE64[(v >> 6) & 63] : PAD;
    out[o++] = PAD;
  }
  return out;
}

/**
 * Decodes a data URL that passed `isImageDataUrl`; null when its base64 text
 * is malformed (a stray "=" inside, a bad length).
 */
export function imageDataUrlToBlob(url: string): Blob | null {
  const comma = url.indexOf(',');
  const type = url.slice('data:'.length, url.indexOf(';'));
  let binary: string;
  try {
    binary = atob(url.slice(comma + 1));
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

// Pictures travel inside `.diary` documents as base64 data URLs.

const FALLBACK_MEDIA_TYPE = 'application/octet-stream';
const IMAGE_DATA_URL = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/;
// String.fromCharCode takes its bytes as arguments; this many stay well
// inside every engine's argument limit.
const CHUNK = 0x8000;

/// A PNG, JPEG or WebP picture as base64, with nothing after it.
export function isImageDataUrl(value: unknown): value is string {
  return typeof value === 'string' && IMAGE_DATA_URL.test(value);
}

export async function blobToDataUrl(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK) as unknown as number[]));
  }
  return `data:${blob.type || FALLBACK_MEDIA_TYPE};base64,${btoa(parts.join(''))}`;
}

/// Decodes a data URL that passed `isImageDataUrl`; null when its base64 text
/// is malformed (a stray "=" inside, a bad length).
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

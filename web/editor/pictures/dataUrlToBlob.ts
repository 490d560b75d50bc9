import { NOT_A_DATA_URL } from './constants';

const DATA_URL = /^data:([^;,]*)(;base64)?,([\s\S]*)$/;
const ESCAPE = /^%[0-9A-Fa-f]{2}/;
const utf8 = new TextEncoder();

/**
 * Percent escapes become their bytes and every other character its UTF-8
 * bytes, so a multi-byte character survives as itself.
 */
function percentDecodeToBytes(text: string): Uint8Array {
  const out: number[] = [];
  for (let i = 0; i < text.length; ) {
    if (ESCAPE.test(text.slice(i, i + 3))) {
      out.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 3;
      continue;
    }
    const char = String.fromCodePoint(text.codePointAt(i)!);
    for (const byte of utf8.encode(char)) out.push(byte);
    i += char.length;
  }
  return Uint8Array.from(out);
}

function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The blob a data URL holds, typed with its media type. */
export function dataUrlToBlob(dataUrl: string): Blob {
  const match = DATA_URL.exec(dataUrl);
  if (!match) throw new Error(NOT_A_DATA_URL);
  const [, type, base64, data] = match;
  const bytes = base64 ? base64ToBytes(data) : percentDecodeToBytes(data);
  return new Blob([bytes as BlobPart], { type });
}

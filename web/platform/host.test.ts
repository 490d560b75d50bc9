import { describe, expect, it } from 'vitest';
import { base64Chunks, encodeHeaders, invoke, isDesktop, listen, toBase64 } from './host';

describe('raw bodies', () => {
  it.each([
    [0, 3, 0],
    [2, 3, 1],
    [3, 3, 1],
    [7, 3, 3],
    [1000, 999, 2],
  ])('%i bytes in pieces of %i make %i whole base64 pieces that join to the bytes', (size, chunk, pieces) => {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 37) & 0xff);
    const chunks = [...base64Chunks(bytes, chunk)];
    expect(chunks).toHaveLength(pieces);
    const joined = Buffer.concat(chunks.map((c) => Buffer.from(c, 'base64')));
    expect(new Uint8Array(joined)).toEqual(bytes);
  });

  it.each([
    [[2, 2, 2], 3, 2],
    [[0, 7, 0], 3, 3],
    [[1, 1, 1, 1], 3, 2],
    [[6, 4, 5], 3, 5],
    [[10, 20], 9, 4],
  ])('a body in parts of %j bytes, in pieces of %i, makes %i whole base64 pieces that join to its bytes', (sizes, chunk, pieces) => {
    let n = 0;
    const parts = sizes.map((size) => Uint8Array.from({ length: size }, () => (n++ * 53) & 0xff));
    const chunks = [...base64Chunks(parts, chunk)];
    expect(chunks).toHaveLength(pieces);
    const joined = Buffer.concat(chunks.map((c) => Buffer.from(c, 'base64')));
    expect(new Uint8Array(joined)).toEqual(new Uint8Array(Buffer.concat(parts)));
    // Each piece but the last is whole, so that the host can decode it alone.
    for (const c of chunks.slice(0, -1)) expect(Buffer.from(c, 'base64')).toHaveLength(chunk);
  });

  it('encodes base64 as the standard form, padding included', () => {
    for (const size of [0, 1, 2, 3, 4, 5, 300]) {
      const bytes = Uint8Array.from({ length: size }, (_, i) => 255 - ((i * 91) & 0xff));
      expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
    }
  });

  it('percent-encodes header values as URI components, names in lower case', () => {
    expect(encodeHeaders({ 'X-Path': 'C:\\notes\\Trip 100%+€.diary' })).toEqual({
      'x-path': 'C%3A%5Cnotes%5CTrip%20100%25%2B%E2%82%AC.diary',
    });
    expect(encodeHeaders(undefined)).toBeNull();
  });
});

describe('outside the desktop host', () => {
  it('rejects commands with a plain text and listens to nothing', async () => {
    expect(isDesktop).toBe(false);
    await expect(invoke('list_diaries', { dir: '/' })).rejects.toBe('The desktop host is not available.');
    const unlisten = await listen('qh-undo', () => undefined);
    expect(unlisten()).toBeUndefined();
  });
});

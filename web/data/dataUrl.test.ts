import { Blob as NodeBlob } from 'node:buffer';
import { describe, expect, it } from 'vitest';
import { blobToDataUrlBytes, imageDataUrlToBlob } from './dataUrl';

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe('data URLs', () => {
  it.each([0, 1, 2, 3, 4, 5, 70000])('writes %d bytes as the platform’s base64 does', async (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 37 + 11) & 255);
    const url = text(await blobToDataUrlBytes(new NodeBlob([bytes], { type: 'image/png' }) as unknown as Blob));
    expect(url).toBe(`data:image/png;base64,${Buffer.from(bytes).toString('base64')}`);
    if (length > 0) expect([...new Uint8Array(await imageDataUrlToBlob(url)!.arrayBuffer())]).toEqual([...bytes]);
  });

  it('writes a media type as it reads inside a JSON string', async () => {
    const blob = new NodeBlob([new Uint8Array([1])], { type: 'image/x"y' }) as unknown as Blob;
    expect(text(await blobToDataUrlBytes(blob))).toBe('data:image/x\\"y;base64,AQ==');
    expect(text(await blobToDataUrlBytes(new NodeBlob([]) as unknown as Blob))).toBe('data:application/octet-stream;base64,');
  });
});

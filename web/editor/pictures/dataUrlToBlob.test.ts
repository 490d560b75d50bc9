import { describe, expect, it } from 'vitest';
import { dataUrlToBlob } from './dataUrlToBlob';

const bytesOf = async (blob: Blob) => [...new Uint8Array(await blob.arrayBuffer())];

describe('dataUrlToBlob', () => {
  it('decodes base64 with its media type', async () => {
    const blob = dataUrlToBlob('data:image/png;base64,iVBORw0K\nGgo=');
    expect(blob.type).toBe('image/png');
    expect(await bytesOf(blob)).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  });

  it('turns percent escapes into bytes and other characters into their UTF-8 bytes', async () => {
    // "é" typed as itself and "é" written as escapes must come out alike.
    const blob = dataUrlToBlob('data:image/svg+xml,<svg>é%C3%A9%20%zz</svg>');
    expect(blob.type).toBe('image/svg+xml');
    expect(new TextDecoder().decode(new Uint8Array(await blob.arrayBuffer()))).toBe('<svg>éé %zz</svg>');
  });

  it.each(['image/png;base64,AAAA', 'data:image/png;charset=x;base64,AAAA', 'data:image/png'])(
    'refuses %s',
    (text) => expect(() => dataUrlToBlob(text)).toThrow('Not a data URL'),
  );
});

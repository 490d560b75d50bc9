// @vitest-environment node
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

// Raw bodies through a stand-in transport that takes each piece a moment
// after it arrives, as the host does, and notes what it was given.
const log: string[] = [];
let pieces: string[] = [];
let inFlight = 0;
let mostInFlight = 0;
const transport = {
  invoke: async () => null,
  shell: async () => null,
  listen: () => () => undefined,
  openBody: () => ({
    append: (piece: string) => {
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      pieces.push(piece);
      return new Promise<void>((resolve) =>
        setTimeout(() => {
          inFlight -= 1;
          resolve();
        }, 1),
      );
    },
    invoke: async (name: string, headers: Record<string, string> | null) => {
      log.push(`${name} ${JSON.stringify(headers)} after ${pieces.length} pieces, ${inFlight} in flight`);
      return null;
    },
    discard: () => log.push(`discard after ${pieces.length} pieces, ${inFlight} in flight`),
  }),
};

let host: typeof import('./host');
beforeAll(async () => {
  vi.stubGlobal('__folioHost', transport);
  host = await import('./host');
});
beforeEach(() => {
  log.length = 0;
  pieces = [];
  mostInFlight = 0;
});

const bytes = (size: number, seed: number) => Uint8Array.from({ length: size }, (_, i) => (i * seed + 7) & 0xff);
const joined = () => new Uint8Array(Buffer.concat(pieces.map((p) => Buffer.from(p, 'base64'))));

describe('a raw body on its way to the host', () => {
  it('goes one piece at a time, each whole, the command after the last', async () => {
    const parts = [bytes(10, 3), bytes(1, 5), bytes(25, 11), bytes(0, 1), bytes(8, 13)];
    const body = host.openHostBody(6);
    await body.append(parts.slice(0, 2));
    // Bytes given before the earlier ones are taken still go after them.
    void body.append(parts[2]);
    void body.append(parts.slice(3));
    await body.invoke('write_file_at', { headers: { 'x-path': '/tmp/Trip 100%.pdf' } });
    expect(mostInFlight).toBe(1);
    expect(joined()).toEqual(new Uint8Array(Buffer.concat(parts)));
    for (const piece of pieces.slice(0, -1)) expect(Buffer.from(piece, 'base64')).toHaveLength(6);
    expect(log).toEqual([`write_file_at {"x-path":"%2Ftmp%2FTrip%20100%25.pdf"} after 8 pieces, 0 in flight`]);
  });

  it('is dropped once what was sent is taken, when its command will not come', async () => {
    const body = host.openHostBody(6);
    void body.append(bytes(20, 3));
    body.discard();
    await vi.waitFor(() => expect(log).toHaveLength(1));
    expect(log).toEqual(['discard after 3 pieces, 0 in flight']);
  });

  it('carries the bytes of invoke one piece at a time', async () => {
    const data = bytes(host.RAW_CHUNK_BYTES * 2 + 5, 7);
    await host.invoke('write_file_at', data, { headers: { 'x-path': '/tmp/a.diary' } });
    expect(mostInFlight).toBe(1);
    expect(pieces).toHaveLength(3);
    expect(Buffer.from(joined()).equals(Buffer.from(data))).toBe(true);
  });
});

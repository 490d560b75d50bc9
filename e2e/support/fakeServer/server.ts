import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { FaultKind, FaultSource } from './faults';

/** One request as a route sees it: the body is read whole before the route runs. */
export interface FakeRequest {
  method: string;
  url: URL;
  headers: IncomingMessage['headers'];
  body: Buffer;
  match: RegExpExecArray;
}

/**
 * What a route answers through: `writeHead`, `setHeader`, `write` and `end`
 * only, so that a fault can capture the answer instead of sending it.
 */
export type FakeResponse = Pick<ServerResponse, 'setHeader'> & {
  writeHead(status: number, headers?: Record<string, string | number>): FakeResponse;
  write(chunk: Buffer | string): boolean;
  end(chunk?: Buffer | string): FakeResponse;
};

/**
 * A route of the fake: the first route whose method and path match answers.
 * Routes for the sign-in provider, Drive and the update server live in
 * their own modules and are handed to `startFakeServer` together.
 */
export interface FakeRoute {
  method: string;
  path: RegExp;
  handle(request: FakeRequest, response: FakeResponse): void | Promise<void>;
}

export interface LoggedRequest {
  method: string;
  path: string;
  at: number;
  /** The Authorization header, '' when none was sent. */
  authorization: string;
}

export interface FakeServerOptions {
  faults?: FaultSource;
  /**
   * The answer of a fault that stands for an error answer (a status,
   * `quota`, an expired or revoked token).
   */
  faultAnswer?(kind: FaultKind, path: string): { status: number; body: unknown };
}

export interface FakeServer {
  /** `http://127.0.0.1:<port>` */
  origin: string;
  /** Every request in the order it arrived, preflights included. */
  log: LoggedRequest[];
  close(): Promise<void>;
}

/**
 * Pages call the fake from the app's own origin, so every answer carries
 * the CORS headers a real provider sends.
 */
function allowCors(request: IncomingMessage, response: ServerResponse) {
  response.setHeader('Access-Control-Allow-Origin', request.headers.origin ?? '*');
  response.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type');
  response.setHeader('Access-Control-Allow-Methods', 'GET, POST, PATCH, DELETE, OPTIONS');
  response.setHeader('Access-Control-Expose-Headers', 'Content-Length');
  response.setHeader('Vary', 'Origin');
}

async function readBody(request: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

/** An answer held in memory, for faults that send part of it or none. */
class CapturedResponse implements FakeResponse {
  status = 200;
  headers: Record<string, string | number> = {};
  chunks: Buffer[] = [];

  setHeader(name: string, value: string | number | readonly string[]) {
    this.headers[name.toLowerCase()] = String(value);
    return this as unknown as ServerResponse;
  }

  writeHead(status: number, headers: Record<string, string | number> = {}) {
    this.status = status;
    for (const [name, value] of Object.entries(headers)) this.headers[name.toLowerCase()] = value;
    return this;
  }

  write(chunk: Buffer | string) {
    this.chunks.push(Buffer.from(chunk));
    return true;
  }

  end(chunk?: Buffer | string) {
    if (chunk !== undefined) this.write(chunk);
    return this;
  }

  body(): Buffer {
    return Buffer.concat(this.chunks);
  }
}

function findRoute(routes: FakeRoute[], method: string, path: string) {
  for (const route of routes) {
    const match = route.method === method ? route.path.exec(path) : null;
    if (match) return { route, match };
  }
  return null;
}

/**
 * A local HTTP server on 127.0.0.1 (a free port) answering with `routes`;
 * anything else is 404.
 */
export async function startFakeServer(routes: FakeRoute[], options: FakeServerOptions = {}): Promise<FakeServer> {
  const log: LoggedRequest[] = [];
  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const method = request.method ?? 'GET';
    const path = url.pathname + url.search;
    log.push({ method, path, at: Date.now(), authorization: String(request.headers.authorization ?? '') });
    allowCors(request, response);
    if (method === 'OPTIONS') {
      response.writeHead(204).end();
      return;
    }
    try {
      const body = await readBody(request);
      const found = findRoute(routes, method, url.pathname);
      const taken = options.faults?.take(method, path, String(request.headers.authorization ?? ''));
      const fault = taken?.kind;
      if (fault === 'hang') return;
      if (fault === 'drop-before') {
        request.socket.destroy();
        return;
      }
      const capturing: (FaultKind | undefined)[] = ['drop-after', 'truncate', 'stall', 'delay'];
      if (fault !== undefined && !capturing.includes(fault)) {
        const answer = options.faultAnswer?.(fault, path) ?? { status: 500, body: { error: String(fault) } };
        response.writeHead(answer.status, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer.body));
        return;
      }
      if (!found) {
        response.writeHead(404, { 'Content-Type': 'application/json' }).end(JSON.stringify({ error: 'not_found' }));
        return;
      }
      const fakeRequest = { method, url, headers: request.headers, body, match: found.match };
      if (fault === undefined) {
        await found.route.handle(fakeRequest, response as unknown as FakeResponse);
        return;
      }
      const captured = new CapturedResponse();
      await found.route.handle(fakeRequest, captured);
      if (fault === 'drop-after') {
        request.socket.destroy();
        return;
      }
      const whole = captured.body();
      if (fault === 'delay') {
        await taken?.until?.catch(() => undefined);
        response.writeHead(captured.status, { ...captured.headers, 'content-length': whole.length }).end(whole);
        return;
      }
      // A connection about to be cut is not offered for the next request: the
      // engine would send that one again, and a seeded run would draw once more.
      const closing = fault === 'truncate' ? { connection: 'close' } : {};
      response.writeHead(captured.status, { ...captured.headers, ...closing, 'content-length': whole.length });
      response.write(whole.subarray(0, Math.floor(whole.length / 2)), () => {
        if (fault === 'truncate') request.socket.destroy();
      });
    } catch (error) {
      if (!response.headersSent) response.writeHead(500, { 'Content-Type': 'text/plain' });
      response.end(String(error));
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    log,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

/// One request as a route sees it: the body is read whole before the route runs.
export interface FakeRequest {
  method: string;
  url: URL;
  headers: IncomingMessage['headers'];
  body: Buffer;
  match: RegExpExecArray;
}

/// A route of the fake: the first route whose method and path match answers.
/// Routes for the sign-in provider, Drive and the update server live in
/// their own modules and are handed to `startFakeServer` together.
export interface FakeRoute {
  method: string;
  path: RegExp;
  handle(request: FakeRequest, response: ServerResponse): void | Promise<void>;
}

export interface LoggedRequest {
  method: string;
  path: string;
  at: number;
}

export interface FakeServer {
  /// `http://127.0.0.1:<port>`
  origin: string;
  /// Every request in the order it arrived, preflights included.
  log: LoggedRequest[];
  close(): Promise<void>;
}

/// Pages call the fake from the app's own origin, so every answer carries
/// the CORS headers a real provider sends.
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

/// A local HTTP server on 127.0.0.1 (a free port) answering with `routes`;
/// anything else is 404.
export async function startFakeServer(routes: FakeRoute[]): Promise<FakeServer> {
  const log: LoggedRequest[] = [];
  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const method = request.method ?? 'GET';
    log.push({ method, path: url.pathname + url.search, at: Date.now() });
    allowCors(request, response);
    if (method === 'OPTIONS') {
      response.writeHead(204).end();
      return;
    }
    try {
      const body = await readBody(request);
      for (const route of routes) {
        const match = route.method === method ? route.path.exec(url.pathname) : null;
        if (match) {
          await route.handle({ method, url, headers: request.headers, body, match }, response);
          return;
        }
      }
      response.writeHead(404, { 'Content-Type': 'application/json' }).end(JSON.stringify({ error: 'not_found' }));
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

// The fake Drive v3: the queries, listings, downloads, multipart uploads and
// metadata changes the app makes, with Drive's own refusals.
import type { FakeRequest, FakeResponse, FakeRoute } from './server';
import { DRIVE_QUOTA_EXCEEDED, DRIVE_UNAUTHENTICATED, driveError } from './googleErrors';
import type { FakeFile, FakeGoogleState } from './googleState';

const PROPERTY_MAX_BYTES = 124;
const GENERATE_IDS_MAX = 1000;
const GENERATED_CHUNK = 1 << 20;

function sendJson(response: FakeResponse, status: number, body: unknown): void {
  response.writeHead(status, { 'Content-Type': 'application/json; charset=UTF-8' }).end(JSON.stringify(body));
}

function authorized(state: FakeGoogleState, request: FakeRequest, response: FakeResponse): boolean {
  const match = /^Bearer (.+)$/.exec(String(request.headers.authorization ?? ''));
  if (match && state.accessTokenValid(match[1])) return true;
  sendJson(response, 401, DRIVE_UNAUTHENTICATED);
  return false;
}

interface Query {
  name?: string;
  mimeType?: string;
  trashed?: boolean;
  parent?: string;
}

const CLAUSES: [RegExp, (query: Query, value: string) => void][] = [
  [/^name\s*=\s*'((?:\\.|[^'\\])*)'/, (query, value) => (query.name = value.replace(/\\(.)/g, '$1'))],
  [/^mimeType\s*=\s*'((?:\\.|[^'\\])*)'/, (query, value) => (query.mimeType = value)],
  [/^trashed\s*=\s*(true|false)/, (query, value) => (query.trashed = value === 'true')],
  [/^'((?:\\.|[^'\\])*)'\s+in\s+parents/, (query, value) => (query.parent = value)],
];

/** The clauses of a Drive query joined by "and"; null for anything else. */
export function parseQuery(text: string): Query | null {
  const query: Query = {};
  let rest = text.trim();
  while (rest) {
    const clause = CLAUSES.find(([pattern]) => pattern.test(rest));
    if (!clause) return null;
    const match = clause[0].exec(rest)!;
    clause[1](query, match[1]);
    rest = rest.slice(match[0].length).trim();
    if (!rest) break;
    if (!rest.startsWith('and ')) return null;
    rest = rest.slice(4).trim();
  }
  return query;
}

function selects(query: Query, file: FakeFile): boolean {
  return (
    (query.name === undefined || file.name === query.name) &&
    (query.mimeType === undefined || file.mimeType === query.mimeType) &&
    (query.trashed === undefined || file.trashed === query.trashed) &&
    (query.parent === undefined || file.parents.includes(query.parent))
  );
}

/** The file fields a `fields` parameter asks for inside `files(…)`. */
function fileFields(fields: string | null): string[] {
  const inner = /files\(([^)]*)\)/.exec(fields ?? '')?.[1];
  return inner ? inner.split(',').map((field) => field.trim()) : ['id', 'name', 'mimeType'];
}

function describe(file: FakeFile, fields: string[]): Record<string, unknown> {
  const all: Record<string, unknown> = {
    id: file.id,
    name: file.name,
    mimeType: file.mimeType,
    parents: file.parents,
    trashed: file.trashed,
    // Drive's version grows with every change, of content or metadata.
    version: String(1 + file.versions.length + (file.metadataChanges ?? 0)),
  };
  // Drive leaves appProperties out of an answer when a file has none.
  if (Object.keys(file.appProperties).length) all.appProperties = file.appProperties;
  return Object.fromEntries(fields.filter((field) => field in all).map((field) => [field, all[field]]));
}

function notFound(response: FakeResponse, id: string): void {
  sendJson(response, 404, driveError(404, 'notFound', `File not found: ${id}.`, { locationType: 'parameter', location: 'fileId' }));
}

/** Drive's refusal of metadata it will not take, or null. */
function refuseMetadata(metadata: Record<string, unknown>, updating: boolean): unknown {
  if (updating && 'parents' in metadata) {
    return driveError(403, 'fieldNotWritable', 'The resource body includes fields which are not directly writable.');
  }
  const properties = (metadata.appProperties ?? {}) as Record<string, string>;
  for (const [key, value] of Object.entries(properties)) {
    if (Buffer.byteLength(key) + Buffer.byteLength(String(value)) > PROPERTY_MAX_BYTES) {
      return driveError(
        400,
        'invalidArgument',
        `The size of the property '${key}' exceeds the limit of ${PROPERTY_MAX_BYTES} bytes.`,
      );
    }
  }
  return null;
}

function applyMetadata(file: FakeFile, metadata: Record<string, unknown>): void {
  file.metadataChanges = (file.metadataChanges ?? 0) + 1;
  if (typeof metadata.name === 'string') file.name = metadata.name;
  if (typeof metadata.mimeType === 'string') file.mimeType = metadata.mimeType;
  if (typeof metadata.trashed === 'boolean') file.trashed = metadata.trashed;
  for (const [key, value] of Object.entries((metadata.appProperties ?? {}) as Record<string, string | null>)) {
    if (value === null) delete file.appProperties[key];
    else file.appProperties[key] = String(value);
  }
}

/**
 * The id a create asks for, handed out by generateIds: undefined when it asks
 * for none, null once Drive's refusal was sent (the id is taken: the same
 * create sent twice; or it was never handed out).
 */
function chosenId(state: FakeGoogleState, metadata: Record<string, unknown>, response: FakeResponse) {
  if (typeof metadata.id !== 'string') return undefined;
  if (state.files.has(metadata.id)) {
    sendJson(response, 409, driveError(409, 'duplicate', 'A file already exists with the provided ID.'));
    return null;
  }
  if (!state.generatedIds.has(metadata.id)) {
    sendJson(response, 400, driveError(400, 'invalid', 'The provided file ID is not usable.'));
    return null;
  }
  return metadata.id;
}

/** The metadata and the media of a multipart/related body. */
export function parseMultipart(contentType: string, body: Buffer): { metadata: Record<string, unknown>; media: Buffer } | null {
  const boundary = /boundary="?([^";]+)"?/.exec(contentType)?.[1];
  if (!contentType.startsWith('multipart/related') || !boundary) return null;
  const delimiter = Buffer.from(`--${boundary}`);
  const parts: Buffer[] = [];
  let at = body.indexOf(delimiter);
  while (at >= 0) {
    const start = at + delimiter.length;
    if (body.subarray(start, start + 2).toString() === '--') break;
    const next = body.indexOf(Buffer.from(`\r\n--${boundary}`), start);
    if (next < 0) return null;
    parts.push(body.subarray(start + 2, next));
    at = next + 2;
  }
  if (parts.length !== 2) return null;
  const contents = parts.map((part) => {
    const split = part.indexOf('\r\n\r\n');
    return split < 0 ? null : part.subarray(split + 4);
  });
  if (!contents[0] || !contents[1]) return null;
  try {
    return { metadata: JSON.parse(contents[0].toString('utf8')), media: contents[1] };
  } catch {
    return null;
  }
}

function overQuota(state: FakeGoogleState, file: FakeFile | undefined, size: number): boolean {
  const before = file ? state.size(file) : 0;
  return state.usedBytes() - before + size > state.quotaBytes;
}

async function sendContent(state: FakeGoogleState, file: FakeFile, response: FakeResponse): Promise<void> {
  const size = state.size(file);
  if (!file.generated) {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': size });
    response.end(file.versions.at(-1) ?? Buffer.alloc(0));
    return;
  }
  response.writeHead(200, {
    'Content-Type': 'application/octet-stream',
    ...(file.generated.declareLength ? { 'Content-Length': size } : {}),
  });
  const chunk = Buffer.alloc(GENERATED_CHUNK, 0x61);
  for (let sent = 0; sent < size; sent += chunk.length) {
    const piece = chunk.subarray(0, Math.min(chunk.length, size - sent));
    if (!response.write(piece)) {
      await new Promise((resolve) => (response as unknown as NodeJS.EventEmitter).once('drain', resolve));
    }
  }
  response.end();
}

export function driveRoutes(state: FakeGoogleState): FakeRoute[] {
  return [
    {
      method: 'GET',
      path: /^\/drive\/v3\/files$/,
      handle(request, response) {
        if (!authorized(state, request, response)) return;
        const params = request.url.searchParams;
        const pageToken = params.get('pageToken');
        let queryText = params.get('q') ?? '';
        let offset = 0;
        if (pageToken !== null) {
          const page = state.pageTokens.get(pageToken);
          if (!page) {
            return sendJson(response, 400, driveError(400, 'invalid', 'Invalid Value', { locationType: 'parameter', location: 'pageToken' }));
          }
          ({ query: queryText, offset } = page);
        }
        const query = parseQuery(queryText);
        if (!query) {
          return sendJson(response, 400, driveError(400, 'invalid', 'Invalid Value', { locationType: 'parameter', location: 'q' }));
        }
        const pageSize = Math.min(Number(params.get('pageSize') ?? 100) || 100, 1000, state.pageSizeCap);
        const matching = [...state.files.values()].filter((file) => selects(query, file));
        if (params.get('orderBy') === 'createdTime') matching.sort((a, b) => a.createdTime - b.createdTime);
        const fields = fileFields(params.get('fields'));
        const answer: Record<string, unknown> = {
          files: matching.slice(offset, offset + pageSize).map((file) => describe(file, fields)),
        };
        if (offset + pageSize < matching.length) {
          // Real page tokens hold "+", "/" and "=": a client must encode them.
          const token = `~+/${state.pageTokens.size}=`;
          state.pageTokens.set(token, { query: queryText, offset: offset + pageSize });
          answer.nextPageToken = token;
        }
        sendJson(response, 200, answer);
      },
    },
    {
      method: 'GET',
      path: /^\/drive\/v3\/files\/generateIds$/,
      handle(request, response) {
        if (!authorized(state, request, response)) return;
        const params = request.url.searchParams;
        const count = Number(params.get('count') ?? 10);
        if (!Number.isInteger(count) || count < 1 || count > GENERATE_IDS_MAX) {
          return sendJson(response, 400, driveError(400, 'invalid', 'Invalid Value', { locationType: 'parameter', location: 'count' }));
        }
        const ids = Array.from({ length: count }, () => state.newId('f'));
        for (const id of ids) state.generatedIds.add(id);
        sendJson(response, 200, { kind: 'drive#generatedIds', space: params.get('space') ?? 'drive', ids });
      },
    },
    {
      method: 'GET',
      path: /^\/drive\/v3\/files\/([^/]+)$/,
      async handle(request, response) {
        if (!authorized(state, request, response)) return;
        const id = decodeURIComponent(request.match[1]);
        // Trashed files stay readable by id, as in Drive.
        const file = state.files.get(id);
        if (!file) return notFound(response, id);
        if (request.url.searchParams.get('alt') === 'media') return sendContent(state, file, response);
        sendJson(response, 200, describe(file, ['id', 'name', 'mimeType', 'parents', 'trashed', 'appProperties']));
      },
    },
    {
      method: 'POST',
      path: /^\/drive\/v3\/files$/,
      handle(request, response) {
        if (!authorized(state, request, response)) return;
        const metadata = JSON.parse(request.body.toString('utf8') || '{}') as Record<string, unknown>;
        const refusal = refuseMetadata(metadata, false);
        if (refusal) return sendJson(response, (refusal as { error: { code: number } }).error.code, refusal);
        const id = chosenId(state, metadata, response);
        if (id === null) return;
        if (id !== undefined) state.generatedIds.delete(id);
        const file = state.addFile({
          ...(id === undefined ? {} : { id }),
          name: String(metadata.name ?? 'Untitled'),
          mimeType: String(metadata.mimeType ?? 'application/octet-stream'),
          parents: (metadata.parents as string[]) ?? [],
        });
        applyMetadata(file, metadata);
        sendJson(response, 200, { id: file.id });
      },
    },
    {
      method: 'PATCH',
      path: /^\/drive\/v3\/files\/([^/]+)$/,
      handle(request, response) {
        if (!authorized(state, request, response)) return;
        const id = decodeURIComponent(request.match[1]);
        const file = state.files.get(id);
        if (!file) return notFound(response, id);
        const metadata = JSON.parse(request.body.toString('utf8') || '{}') as Record<string, unknown>;
        const refusal = refuseMetadata(metadata, true);
        if (refusal) return sendJson(response, (refusal as { error: { code: number } }).error.code, refusal);
        applyMetadata(file, metadata);
        // Moving between folders goes through the query, as in Drive.
        const params = request.url.searchParams;
        const removed = (params.get('removeParents') ?? '').split(',').filter(Boolean);
        const added = (params.get('addParents') ?? '').split(',').filter(Boolean);
        file.parents = [...file.parents.filter((parent) => !removed.includes(parent)), ...added];
        sendJson(response, 200, { id: file.id });
      },
    },
    ...(['POST', 'PATCH'] as const).map(
      (method): FakeRoute => ({
        method,
        path: method === 'POST' ? /^\/upload\/drive\/v3\/files$/ : /^\/upload\/drive\/v3\/files\/([^/]+)$/,
        handle(request, response) {
          if (!authorized(state, request, response)) return;
          if (request.url.searchParams.get('uploadType') !== 'multipart') {
            return sendJson(response, 400, driveError(400, 'invalid', 'Invalid Value', { locationType: 'parameter', location: 'uploadType' }));
          }
          const parsed = parseMultipart(String(request.headers['content-type'] ?? ''), request.body);
          if (!parsed) return sendJson(response, 400, driveError(400, 'badContent', 'Malformed multipart body.'));
          const id = method === 'PATCH' ? decodeURIComponent(request.match[1]) : undefined;
          const existing = id === undefined ? undefined : state.files.get(id);
          if (id !== undefined && !existing) return notFound(response, id);
          const refusal = refuseMetadata(parsed.metadata, method === 'PATCH');
          if (refusal) return sendJson(response, (refusal as { error: { code: number } }).error.code, refusal);
          const chosen = method === 'POST' ? chosenId(state, parsed.metadata, response) : undefined;
          if (chosen === null) return;
          if (overQuota(state, existing, parsed.media.length)) return sendJson(response, 403, DRIVE_QUOTA_EXCEEDED);
          if (chosen !== undefined) state.generatedIds.delete(chosen);
          const file =
            existing ??
            state.addFile({
              ...(chosen === undefined ? {} : { id: chosen }),
              name: String(parsed.metadata.name ?? 'Untitled'),
              parents: (parsed.metadata.parents as string[]) ?? [],
            });
          applyMetadata(file, parsed.metadata);
          delete file.generated;
          file.versions.push(parsed.media);
          const access = String(request.headers.authorization ?? '').replace(/^Bearer /, '');
          const writer = state.accessTokens.get(access)?.refresh;
          if (writer) state.versionWriters.set(parsed.media, writer);
          sendJson(response, 200, { id: file.id });
        },
      }),
    ),
  ];
}

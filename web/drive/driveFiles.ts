// The application's Drive folder, its listing, file names and properties,
// downloads, multipart uploads, and the trash and rename requests.
import { apiBase, driveApi, DriveRequestError } from './driveApi';
import {
  APP_PROPERTY_MAX_BYTES,
  BOUNDARY_PREFIX,
  DRIVE_FILE_SUFFIX,
  DRIVE_FOLDER_NAME,
  DRIVE_MESSAGES,
  FILE_NAME_MAX_UNITS,
  FOLDER_MIME_TYPE,
  GENERATE_IDS_MAX,
  LEGACY_FOLDER_NAMES,
  LIST_PAGE_SIZE,
  UNTITLED_FILE_NAME,
  UPLOAD_PATH,
} from './constants';
import { driveSettings } from './driveSettings';

/** An item of a folder listing. */
export interface DriveFile {
  id: string;
  name: string;
  appProperties?: Record<string, string>;
  /** Drive's version of the file, which grows with every change to it. */
  version?: string;
}

/**
 * What every upload sends with the file's bytes; `parents`, and `id` when
 * one was reserved, only when a new file is created.
 */
export interface DriveFileProperties {
  id?: string;
  name: string;
  /** `base`: the stamp of the version this upload replaced, when it replaced one. */
  appProperties: { nbId: string; stamp: string; title: string; base?: string };
  parents?: string[];
}

const JSON_HEADERS = { 'Content-Type': 'application/json' };
const enc = encodeURIComponent;

async function answerId(response: Response): Promise<string> {
  return String(((await response.json()) as { id?: unknown }).id ?? '');
}

/**
 * The ids of the untrashed folders named `name`, oldest first (the first
 * page of the answer).
 */
async function findDriveFolders(name: string): Promise<string[]> {
  const q = `name='${name.replace(/'/g, "\\'")}' and mimeType='${FOLDER_MIME_TYPE}' and trashed=false`;
  const response = await driveApi(`/files?q=${enc(q)}&fields=files(id)&spaces=drive&orderBy=createdTime`);
  const { files } = (await response.json()) as { files?: { id: string }[] };
  return (files ?? []).map((file) => file.id);
}

export async function findDriveFolder(name: string): Promise<string | null> {
  return (await findDriveFolders(name))[0] ?? null;
}

/** Moves a file from one folder into another. */
async function moveDriveFile(fileId: string, from: string, to: string): Promise<void> {
  const response = await driveApi(`/files/${enc(fileId)}?addParents=${enc(to)}&removeParents=${enc(from)}&fields=id`, {
    method: 'PATCH',
    headers: JSON_HEADERS,
    body: '{}',
  });
  await response.body?.cancel();
}

/**
 * Of several application folders (two computers connected for the first
 * time at once, each made one), keeps the oldest, which every computer
 * settles on: what the others hold moves into it, and the emptied
 * folders go to the Drive trash.
 */
async function settleDriveFolders([keep, ...others]: string[]): Promise<string> {
  for (const other of others) {
    for (const file of await listDriveFolder(other)) await moveDriveFile(file.id, other, keep);
    await trashDriveFile(other);
  }
  return keep;
}

/**
 * The application folder's id: found by its name, else a legacy folder
 * renamed to it, else a new one.
 */
export async function ensureDriveFolder(): Promise<string> {
  const found = await findDriveFolders(DRIVE_FOLDER_NAME);
  if (found.length) return settleDriveFolders(found);
  for (const legacy of LEGACY_FOLDER_NAMES) {
    const id = await findDriveFolder(legacy);
    if (!id) continue;
    const renamed = await driveApi(`/files/${enc(id)}?fields=id`, {
      method: 'PATCH',
      headers: JSON_HEADERS,
      body: JSON.stringify({ name: DRIVE_FOLDER_NAME }),
    });
    await renamed.body?.cancel();
    return id;
  }
  const created = await createDriveFolder();
  // Another computer may have made one at the same moment: look again.
  const now = await findDriveFolders(DRIVE_FOLDER_NAME);
  return settleDriveFolders(now.length ? now : [created]);
}

async function createDriveFolder(): Promise<string> {
  // A reserved id, so that the engine sending the creation again after a
  // dropped connection cannot make a second folder that hides the first.
  const [reserved] = await reserveDriveFileIds(1);
  try {
    const created = await driveApi('/files?fields=id', {
      method: 'POST',
      headers: JSON_HEADERS,
      body: JSON.stringify({ ...(reserved ? { id: reserved } : {}), name: DRIVE_FOLDER_NAME, mimeType: FOLDER_MIME_TYPE }),
    });
    return await answerId(created);
  } catch (error) {
    if (reserved && isSentTwice(error)) return reserved;
    throw error;
  }
}

/**
 * Drive's refusal of a reserved id that an earlier sending of the same
 * create already took.
 */
function isSentTwice(error: unknown): boolean {
  return error instanceof DriveRequestError && error.status === 409;
}

/** Every untrashed item of the folder, all pages in the order received. */
export async function listDriveFolder(folderId: string): Promise<DriveFile[]> {
  const q = `'${folderId}' in parents and trashed=false`;
  const first = `/files?q=${enc(q)}&pageSize=${LIST_PAGE_SIZE}&fields=nextPageToken,files(id,name,appProperties,version)`;
  const all: DriveFile[] = [];
  let pageToken = '';
  do {
    // Page tokens hold "+", "/" and "=": sent raw, "+" would arrive as a space.
    const path = pageToken ? `${first}&pageToken=${enc(pageToken)}` : first;
    const page = (await (await driveApi(path)).json()) as { files?: DriveFile[]; nextPageToken?: string };
    all.push(...(page.files ?? []));
    pageToken = page.nextPageToken ?? '';
  } while (pageToken);
  return all;
}

/** The Drive file name of a notebook title. */
export function driveFileName(title: string): string {
  const safe = title.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim();
  const cut = safe.slice(0, FILE_NAME_MAX_UNITS);
  return (cut || UNTITLED_FILE_NAME) + DRIVE_FILE_SUFFIX;
}

const utf8 = new TextEncoder();

/**
 * `value` cut, at a code-point boundary, so that key and value together fit
 * the UTF-8 bytes Drive allows per application property.
 */
export function fitAppProperty(key: string, value: string): string {
  let room = APP_PROPERTY_MAX_BYTES - utf8.encode(key).length;
  let end = 0;
  for (const char of value) {
    room -= utf8.encode(char).length;
    if (room < 0) break;
    end += char.length;
  }
  return value.slice(0, end);
}

function fitProperties(metadata: DriveFileProperties): DriveFileProperties {
  const appProperties = Object.fromEntries(
    Object.entries(metadata.appProperties).map(([key, value]) => [key, fitAppProperty(key, value)]),
  ) as DriveFileProperties['appProperties'];
  return { ...metadata, appProperties };
}

/**
 * The multipart/related body of an upload: the metadata part, then the
 * content's bytes unchanged.
 */
export function multipartBody(content: Blob, metadata: DriveFileProperties, boundary: string): Blob {
  return new Blob([
    `--${boundary}\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n`,
    JSON.stringify(metadata),
    `\r\n--${boundary}\r\nContent-Type: application/json\r\n\r\n`,
    content,
    `\r\n--${boundary}--`,
  ]);
}

/** Up to `count` file ids that Drive keeps for files this app creates. */
export async function reserveDriveFileIds(count: number): Promise<string[]> {
  const wanted = Math.max(1, Math.min(GENERATE_IDS_MAX, Math.floor(count)));
  const response = await driveApi(`/files/generateIds?count=${wanted}&space=drive&fields=ids`);
  const { ids } = (await response.json()) as { ids?: unknown };
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === 'string' && id !== '') : [];
}

/** Creates a file (no `fileId`) or replaces one; answers its id. */
export async function uploadDriveFile(
  content: Blob,
  metadata: DriveFileProperties,
  fileId?: string,
): Promise<string> {
  const boundary = BOUNDARY_PREFIX + crypto.randomUUID();
  const body = multipartBody(content, fitProperties(metadata), boundary);
  const path = fileId
    ? `/files/${enc(fileId)}?uploadType=multipart&fields=id`
    : '/files?uploadType=multipart&fields=id';
  let response: Response;
  try {
    response = await driveApi(
      path,
      {
        method: fileId ? 'PATCH' : 'POST',
        headers: { 'Content-Type': `multipart/related; boundary=${boundary}` },
        body,
      },
      driveSettings().apiOrigin + UPLOAD_PATH,
      driveSettings().transferTimeout,
    );
  } catch (error) {
    // The browser engine sends a request again by itself when a kept-alive
    // connection drops before the answer; Drive then refuses the reserved id
    // because the first sending already made the file.
    if (!fileId && metadata.id && isSentTwice(error)) return metadata.id;
    throw error;
  }
  return answerId(response);
}

/** A Drive file larger than a download accepts. */
export class DriveFileTooLargeError extends Error {
  constructor() {
    super(DRIVE_MESSAGES.tooLarge);
  }
}

function tooLarge(): Error {
  return new DriveFileTooLargeError();
}

/**
 * The file's bytes. Refused from the declared length when it is too large,
 * else counted as they arrive, so a huge file is never held whole.
 */
export async function downloadDriveFile(fileId: string): Promise<Blob> {
  const { transferTimeout, downloadLimit } = driveSettings();
  const response = await driveApi(`/files/${enc(fileId)}?alt=media`, {}, apiBase(), transferTimeout);
  if (Number(response.headers.get('Content-Length') ?? 0) > downloadLimit) {
    await response.body?.cancel();
    throw tooLarge();
  }
  if (!response.body) return new Blob([]);
  const reader = response.body.getReader() as ReadableStreamDefaultReader<Uint8Array<ArrayBuffer>>;
  const parts: Uint8Array<ArrayBuffer>[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > downloadLimit) {
      await reader.cancel();
      throw tooLarge();
    }
    parts.push(value);
  }
  return new Blob(parts);
}

/** Moves a file to the Drive trash. */
export async function trashDriveFile(fileId: string): Promise<void> {
  const response = await driveApi(`/files/${enc(fileId)}?fields=id`, {
    method: 'PATCH',
    headers: JSON_HEADERS,
    body: JSON.stringify({ trashed: true }),
  });
  await response.body?.cancel();
}

export async function renameDriveFile(fileId: string, name: string): Promise<void> {
  const response = await driveApi(`/files/${enc(fileId)}?fields=id`, {
    method: 'PATCH',
    headers: JSON_HEADERS,
    body: JSON.stringify({ name }),
  });
  await response.body?.cancel();
}

// The fake Drive as the suite's checks see it: every file with its
// application properties and each of its versions read as a notebook.
import type { FakeGoogleState } from '../fakeServer/googleState';
import { contentKey, contentTokens, readDiary } from './content';

const FOLDER_TYPE = 'application/vnd.google-apps.folder';

export interface DriveVersion {
  /** `contentKey` of the document, or null when it is no notebook. */
  key: string | null;
  tokens: Set<string>;
  /** The refresh token of the app that uploaded it, '' when a test put it in. */
  writer: string;
}

export interface DriveEntry {
  id: string;
  name: string;
  trashed: boolean;
  nbId: string;
  stamp: number;
  title: string;
  versions: DriveVersion[];
}

const parsed = new WeakMap<Buffer, Omit<DriveVersion, 'writer'>>();

function readVersion(bytes: Buffer): Omit<DriveVersion, 'writer'> {
  let version = parsed.get(bytes);
  if (!version) {
    const doc = readDiary(bytes);
    version = doc ? { key: contentKey(doc.pages), tokens: contentTokens(doc.pages) } : { key: null, tokens: new Set() };
    parsed.set(bytes, version);
  }
  return version;
}

/** Every file that is not a folder, in creation order. */
export function driveView(state: FakeGoogleState): DriveEntry[] {
  return [...state.files.values()]
    .filter((file) => file.mimeType !== FOLDER_TYPE)
    .sort((a, b) => a.createdTime - b.createdTime)
    .map((file) => ({
      id: file.id,
      name: file.name,
      trashed: file.trashed,
      nbId: file.appProperties.nbId ?? '',
      stamp: Number(file.appProperties.stamp ?? 0),
      title: file.appProperties.title ?? '',
      versions: file.versions.map((bytes) => ({ ...readVersion(bytes), writer: state.versionWriters.get(bytes) ?? '' })),
    }));
}

export function latest(entry: DriveEntry): DriveVersion | undefined {
  return entry.versions.at(-1);
}

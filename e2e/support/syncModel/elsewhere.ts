// Drive changes made "elsewhere" by the test itself, straight into the fake's
// state: new notebooks (title clashes included), newer and stale versions,
// copies of a notebook's content under a new id, files moved to the trash,
// and files no run can read: no backup, or too large to download.
import { randomUUID } from 'node:crypto';
import type { FakeFile, FakeGoogleState } from '../fakeServer/googleState';
import { diaryDocument, readDiary, tokenHtml, type Content } from './content';

export const FOLDER_NAME = 'Quillhaven Backup Folder (do not touch)';
const FOLDER_TYPE = 'application/vnd.google-apps.folder';

export type ElsewhereChange = 'new' | 'newer' | 'stale' | 'identical' | 'trash';

/** The application folder the app would pick (the oldest), made when none is. */
function folderId(state: FakeGoogleState): string {
  const folders = [...state.files.values()]
    .filter((file) => file.mimeType === FOLDER_TYPE && file.name === FOLDER_NAME && !file.trashed)
    .sort((a, b) => a.createdTime - b.createdTime);
  return (folders[0] ?? state.addFolder(FOLDER_NAME)).id;
}

/** Untrashed notebook files whose latest version reads as a notebook. */
export function notebookFiles(state: FakeGoogleState): FakeFile[] {
  return [...state.files.values()].filter(
    (file) => !file.trashed && file.appProperties.nbId && file.versions.length && readDiary(file.versions.at(-1)!),
  );
}

export function addNotebookFile(state: FakeGoogleState, title: string, pages: Content, stamp: number): FakeFile {
  const nbId = randomUUID();
  return state.addFile(
    {
      name: `${title}.diary`,
      parents: [folderId(state)],
      appProperties: { nbId, stamp: String(stamp), title },
    },
    diaryDocument({ id: nbId, title, pages, updatedAt: stamp }),
  );
}

/** A file in the folder that is no backup: a notebook's name and, when
 *  `withId`, a notebook id of its own, as a file a user put there by hand or
 *  a version of another program would be. */
export function addForeignFile(state: FakeGoogleState, title: string, withId: boolean, text: string): FakeFile {
  return state.addFile(
    {
      name: `${title}.diary`,
      parents: [folderId(state)],
      appProperties: withId ? { nbId: randomUUID(), stamp: String(Date.now()), title } : {},
    },
    Buffer.from(text),
  );
}

/** A notebook file of `size` bytes (made up as it is sent), with the length
 *  declared in the answer or not. */
export function addOversizeFile(state: FakeGoogleState, title: string, size: number, declareLength: boolean): FakeFile {
  return state.addFile({
    name: `${title}.diary`,
    parents: [folderId(state)],
    appProperties: { nbId: randomUUID(), stamp: String(Date.now()), title },
    generated: { size, declareLength },
  });
}

/**
 * A new version of `file` with one more paragraph, under `stamp`, made by a
 * computer that had seen the version it replaces.
 */
export function editNotebookFile(file: FakeFile, token: string, stamp: number): void {
  const doc = readDiary(file.versions.at(-1)!)!;
  const pages = doc.pages.length ? [...doc.pages] : [''];
  pages[0] += tokenHtml(token);
  file.versions.push(diaryDocument({ id: file.appProperties.nbId, title: doc.title, pages, updatedAt: stamp }));
  // As the app writes it: this version was made over the one it replaces.
  file.appProperties.base = file.appProperties.stamp;
  file.appProperties.stamp = String(stamp);
}

// The `.diary` document: the one format in which notebooks leave the database
// (backups, the notebooks folder, Drive, update safety copies).

import { BACKUP_FORMAT, BACKUP_MEDIA_TYPE, BACKUP_VERSION, NOTEBOOK_NOT_FOUND, RESTORE_LIMITS, RESTORED_TITLE } from './constants';
import { backupFingerprint, cutText, readBackupDocument } from './backupDocument';
import { blobToDataUrlBytes } from './dataUrl';
import { db } from './db';
import { cleanTitle } from './notebooks';
import type { BackupFile, BackupNotebook, BackupPage, BackupShape, Notebook, Page, Shape } from './types';
import { newId } from './values';

export { NOT_A_BACKUP } from './constants';
export { localFingerprint } from './backupDocument';
export { restoreBackup } from './restore';

// Pictures stand in the document as markers while it is written as JSON; the
// Blob then takes their data URLs as bytes between the pieces of text. Data
// URLs hold only characters that JSON writes as themselves, so the bytes are
// those of JSON.stringify of the whole document, without building, escaping
// and re-encoding megabytes of base64 as strings.
class PictureSlots {
  private readonly blobs: Blob[] = [];
  // A control character and a random id: no text of the user's can hold it.
  private readonly marker = `\u0000${newId()}#`;

  add(blob: Blob): string {
    this.blobs.push(blob);
    return `${this.marker}${this.blobs.length - 1}`;
  }

  /** The JSON text with each marker replaced by its picture's data URL. */
  async parts(json: string): Promise<BlobPart[]> {
    const pictures = await Promise.all(this.blobs.map(blobToDataUrlBytes));
    // JSON writes U+0000 as the six characters \u0000.
    const [head, ...rest] = json.split(JSON.stringify(this.marker).slice(1, -1));
    const parts: BlobPart[] = [head];
    for (const piece of rest) {
      const digits = /^\d+/.exec(piece)![0];
      parts.push(pictures[Number(digits)] as Uint8Array<ArrayBuffer>, piece.slice(digits.length));
    }
    return parts;
  }
}

// Keys are assigned in the document's order; JSON.stringify leaves out the
// ones whose value is undefined, which is how absent settings stay out.
function backupNotebook(nb: Notebook, pictures: PictureSlots): BackupNotebook {
  return {
    id: nb.id,
    title: nb.title,
    owner: nb.owner,
    startDate: nb.startDate,
    theme: nb.theme,
    createdAt: nb.createdAt,
    updatedAt: nb.updatedAt,
    lineSpacing: nb.lineSpacing ?? undefined,
    marginInset: nb.marginInset ?? undefined,
    showRuledLines: nb.showRuledLines ?? undefined,
    coverImage: nb.coverImage ? pictures.add(nb.coverImage) : undefined,
  };
}

function backupShape(shape: Shape): BackupShape {
  const out: BackupShape = {
    kind: shape.kind,
    x: shape.x,
    y: shape.y,
    width: shape.width,
    height: shape.height,
    color: shape.color,
    rotation: shape.rotation ?? 0,
    wrap: shape.wrap ?? false,
  };
  if (shape.kind === 'note') {
    const note = shape as Shape & { text?: string; fill?: string };
    out.text = note.text ?? '';
    out.fill = note.fill ?? undefined;
  }
  return out;
}

function backupPage(page: Page, pictures: PictureSlots): BackupPage {
  return {
    pageNumber: page.pageNumber,
    title: page.title,
    date: page.date,
    contentHTML: page.contentHTML,
    tags: page.tags,
    bookmarked: page.bookmarked,
    createdAt: page.createdAt,
    updatedAt: page.updatedAt,
    ink: page.ink ? pictures.add(page.ink) : null,
    images: (page.images ?? []).map((image) => ({
      x: image.x,
      y: image.y,
      width: image.width,
      height: image.height,
      rotation: image.rotation,
      blob: pictures.add(image.blob),
    })),
    shapes: (page.shapes ?? []).map(backupShape),
    showDate: page.showDate ?? undefined,
    showTitle: page.showTitle ?? undefined,
    showTags: page.showTags ?? undefined,
  };
}

/** The notebook with all its pages and pictures as a `.diary` document. */
export async function buildBackup(notebookId: string): Promise<Blob> {
  const notebook = await db.notebooks.get(notebookId);
  if (!notebook) throw new Error(NOTEBOOK_NOT_FOUND);
  const pages = await db.pages.where('notebookId').equals(notebookId).toArray();
  pages.sort((a, b) => a.pageNumber - b.pageNumber);
  const pictures = new PictureSlots();
  const doc: BackupFile = {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    notebook: backupNotebook(notebook, pictures),
    pages: pages.map((page) => backupPage(page, pictures)),
  };
  return new Blob(await pictures.parts(JSON.stringify(doc)), { type: BACKUP_MEDIA_TYPE });
}

/**
 * A backup's title and fingerprint without restoring it; null for anything
 * that is not a backup.
 */
export async function inspectBackupBlob(blob: Blob): Promise<{ title: string; fingerprint: string } | null> {
  try {
    const doc = await readBackupDocument(blob);
    const title = cleanTitle(cutText(doc.notebook.title, RESTORE_LIMITS.notebookTitle)) || RESTORED_TITLE;
    return { title, fingerprint: await backupFingerprint(doc) };
  } catch {
    return null;
  }
}

// The `.diary` document: the one format in which notebooks leave the database
// (backups, the notebooks folder, Drive, update safety copies).

import { BACKUP_FORMAT, BACKUP_MEDIA_TYPE, BACKUP_VERSION, NOTEBOOK_NOT_FOUND, RESTORE_LIMITS, RESTORED_TITLE } from './constants';
import { backupFingerprint, cutText, readBackupDocument } from './backupDocument';
import { blobToDataUrl } from './dataUrl';
import { db } from './db';
import { cleanTitle } from './notebooks';
import type { BackupFile, BackupNotebook, BackupPage, BackupShape, Notebook, Page, Shape } from './types';

export { NOT_A_BACKUP } from './constants';
export { localFingerprint } from './backupDocument';
export { restoreBackup } from './restore';

// Keys are assigned in the document's order; JSON.stringify leaves out the
// ones whose value is undefined, which is how absent settings stay out.
async function backupNotebook(nb: Notebook): Promise<BackupNotebook> {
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
    coverImage: nb.coverImage ? await blobToDataUrl(nb.coverImage) : undefined,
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

async function backupPage(page: Page): Promise<BackupPage> {
  const [ink, images] = await Promise.all([
    page.ink ? blobToDataUrl(page.ink) : Promise.resolve(null),
    Promise.all(
      (page.images ?? []).map(async (image) => ({
        x: image.x,
        y: image.y,
        width: image.width,
        height: image.height,
        rotation: image.rotation,
        blob: await blobToDataUrl(image.blob),
      })),
    ),
  ]);
  return {
    pageNumber: page.pageNumber,
    title: page.title,
    date: page.date,
    contentHTML: page.contentHTML,
    tags: page.tags,
    bookmarked: page.bookmarked,
    createdAt: page.createdAt,
    updatedAt: page.updatedAt,
    ink,
    images,
    shapes: (page.shapes ?? []).map(backupShape),
    showDate: page.showDate ?? undefined,
    showTitle: page.showTitle ?? undefined,
    showTags: page.showTags ?? undefined,
  };
}

/// The notebook with all its pages and pictures as a `.diary` document.
export async function buildBackup(notebookId: string): Promise<Blob> {
  const notebook = await db.notebooks.get(notebookId);
  if (!notebook) throw new Error(NOTEBOOK_NOT_FOUND);
  const pages = await db.pages.where('notebookId').equals(notebookId).toArray();
  pages.sort((a, b) => a.pageNumber - b.pageNumber);
  const doc: BackupFile = {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    notebook: await backupNotebook(notebook),
    pages: await Promise.all(pages.map(backupPage)),
  };
  return new Blob([JSON.stringify(doc)], { type: BACKUP_MEDIA_TYPE });
}

/// A backup's title and fingerprint without restoring it; null for anything
/// that is not a backup.
export async function inspectBackupBlob(blob: Blob): Promise<{ title: string; fingerprint: string } | null> {
  try {
    const doc = await readBackupDocument(blob);
    const title = cleanTitle(cutText(doc.notebook.title, RESTORE_LIMITS.notebookTitle)) || RESTORED_TITLE;
    return { title, fingerprint: await backupFingerprint(doc) };
  } catch {
    return null;
  }
}

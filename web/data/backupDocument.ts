// Reading a `.diary` file up to the point where restore and inspection part
// ways, and the content fingerprint that both compare.

import DOMPurify from 'dompurify';
import { BACKUP_FORMAT, NOT_A_BACKUP, RESTORE_LIMITS } from './constants';
import { isImageDataUrl } from './dataUrl';
import { db } from './db';
import { normalizePage } from './pages';
import { PICTURE_SOURCE } from '../document/extensions/pageImage';
import { reloadedHtml } from '../document/schema';

/**
 * A parsed document that passed the shape test: its `notebook` is an object
 * and its `pages` an array; nothing inside them is trusted yet.
 */
export interface UncheckedBackup {
  format: string;
  version: unknown;
  notebook: Record<string, unknown>;
  pages: unknown[];
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** The first `max` UTF-16 code units of a string; anything else is "". */
export function cutText(value: unknown, max: number): string {
  return typeof value === 'string' ? value.slice(0, max) : '';
}

/**
 * Reads and parses a backup; fails with `NOT_A_BACKUP` for anything that is
 * not one (the version and page count are the caller's to check).
 */
export async function readBackupDocument(file: Blob): Promise<UncheckedBackup> {
  let doc: unknown;
  try {
    // The decoder drops a leading byte-order mark and turns bad bytes into U+FFFD.
    doc = JSON.parse(new TextDecoder('utf-8').decode(await file.arrayBuffer()));
  } catch {
    throw new Error(NOT_A_BACKUP);
  }
  if (!isObject(doc) || doc.format !== BACKUP_FORMAT || !isObject(doc.notebook) || !Array.isArray(doc.pages)) {
    throw new Error(NOT_A_BACKUP);
  }
  return doc as unknown as UncheckedBackup;
}

// DOMPurify's default rules, plus two attributes that the page editor itself
// writes and that are safe in the form it writes them: `target="_blank"` on
// links (they carry rel "noopener noreferrer") and the picture data URL that
// an in-line picture's figure repeats from its image. A separate instance, so
// that no other cleaning keeps them.
const pagePurifier = DOMPurify(window);
pagePurifier.addHook('uponSanitizeAttribute', (node, data) => {
  const element = node as Element;
  if (
    (data.attrName === 'target' && element.nodeName === 'A' && data.attrValue === '_blank') ||
    (data.attrName === 'src' &&
      element.nodeName === 'FIGURE' &&
      element.hasAttribute('data-pageimage') &&
      PICTURE_SOURCE.test(data.attrValue))
  ) {
    data.forceKeepAttr = true;
  }
});

/** Page HTML as restore stores it: cut, then cleaned. */
export function cleanPageHtml(value: unknown): string {
  return pagePurifier.sanitize(cutText(value, RESTORE_LIMITS.contentHTML));
}

/** SHA-256 of the UTF-8 bytes of `text`, as 64 lower-case hex digits. */
export async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export interface FingerprintEntry {
  title: string;
  contentHTML: string;
  images: number;
  shapes: number;
}

/**
 * Tells whether two notebooks hold the same pages: their titles, HTML and
 * object counts, in order. HTML is compared as the page shows once loaded,
 * so that a difference in form only (attribute order, an attribute the
 * editor puts back) does not count; a page never written stays "".
 */
export function contentFingerprint(entries: FingerprintEntry[]): Promise<string> {
  return sha256Hex(
    JSON.stringify(entries.map((e) => [e.title, e.contentHTML && reloadedHtml(e.contentHTML), e.images, e.shapes])),
  );
}

/** The fingerprint of a stored notebook. */
export async function localFingerprint(notebookId: string): Promise<string> {
  const pages = await db.pages.where('notebookId').equals(notebookId).toArray();
  pages.sort((a, b) => a.pageNumber - b.pageNumber);
  return contentFingerprint(
    pages.map(normalizePage).map((page) => ({
      title: page.title ?? '',
      contentHTML: page.contentHTML ?? '',
      images: page.images?.length ?? 0,
      shapes: page.shapes.length,
    })),
  );
}

/**
 * The fingerprint of the notebook that restoring the document would make,
 * when every shape in it has a known kind. A null page makes it fail.
 */
export function backupFingerprint(doc: UncheckedBackup): Promise<string> {
  return contentFingerprint(
    doc.pages.map((entry) => {
      const page = entry as Record<string, unknown>;
      return {
        title: cutText(page.title, RESTORE_LIMITS.pageTitle),
        contentHTML: cleanPageHtml(page.contentHTML),
        images: Array.isArray(page.images)
          ? page.images.filter((image) => isObject(image) && isImageDataUrl(image.blob)).length
          : 0,
        shapes: Array.isArray(page.shapes) ? page.shapes.length : 0,
      };
    }),
  );
}

// Which notebook a `.diary` file in the folder holds, as far as its text says.

import { isObject } from '../backupDocument';

/** The notebook id a file's text carries; null when it is not JSON or
 *  carries no id. */
export function notebookIdInFile(text: string): string | null {
  let doc: unknown;
  try {
    // Restore reads through a decoder that drops a byte-order mark.
    doc = JSON.parse(text.replace(/^\uFEFF/, ''));
  } catch {
    return null;
  }
  if (!isObject(doc) || !isObject(doc.notebook)) return null;
  const id = doc.notebook.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

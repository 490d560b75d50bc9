import type { Editor } from '@tiptap/core';
import { PAGE_PICTURE_MAX_SIDE } from './constants';
import { downscaleImage } from './downscaleImage';

/// The size an in-line picture takes: its downscaled pixels, no wider than
/// the caller allows, the height following the picture's own proportions.
export function inlinePictureSize(w: number, h: number, maxWidth: number): { width: number; height: number } {
  const width = Math.min(w, maxWidth);
  return { width, height: Math.round((h * width) / w) };
}

/// Downscales a picture and puts it into the page's text as a `pageImage`
/// block: after the selection while the editor has the focus, else at the end
/// of the text. Rejects with "Could not read image" when it cannot be decoded;
/// the editor is left untouched then.
export async function insertInlinePicture(editor: Editor, blob: Blob, maxWidth: number): Promise<void> {
  const { src, w, h } = await downscaleImage(blob, PAGE_PICTURE_MAX_SIDE);
  if (editor.isDestroyed) return;
  const at = editor.isFocused ? editor.state.selection.to : editor.state.doc.content.size;
  editor
    .chain()
    .insertContentAt(at, { type: 'pageImage', attrs: { src, ...inlinePictureSize(w, h, maxWidth) } })
    .run();
}

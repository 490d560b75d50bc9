import type { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import { PAGE_PICTURE_MAX_SIDE } from './constants';
import { downscaleImage } from './downscaleImage';

/** A picture ready to go into the text: its data URL and its size on the page. */
export interface InlinePicture {
  src: string;
  width: number;
  height: number;
}

/**
 * The size an in-line picture takes: `width` (the downscaled picture's own
 * when absent), no wider than the caller allows, the height following the
 * picture's own proportions.
 */
export function inlinePictureSize(
  w: number,
  h: number,
  maxWidth: number,
  width = w,
): { width: number; height: number } {
  const fitted = Math.min(Math.round(width), maxWidth);
  return { width: fitted, height: Math.round((h * fitted) / w) };
}

/**
 * Decodes and downscales a picture for the text. Rejects with "Could not
 * read image" when it cannot be decoded.
 */
export async function prepareInlinePicture(blob: Blob, maxWidth: number, width?: number): Promise<InlinePicture> {
  const { src, w, h } = await downscaleImage(blob, PAGE_PICTURE_MAX_SIDE);
  return { src, ...inlinePictureSize(w, h, maxWidth, width) };
}

const countPictures = (editor: Editor) => {
  let count = 0;
  editor.state.doc.descendants((node) => {
    if (node.type.name === 'pageImage') count++;
  });
  return count;
};

/**
 * Puts a prepared picture into the text as a `pageImage` block: after the
 * selection while the editor has the focus, else at the end of the text.
 * It is an undo step of its own, never part of the typing before it.
 * Returns whether the text gained it.
 */
export function placeInlinePicture(editor: Editor, picture: InlinePicture): boolean {
  if (editor.isDestroyed) return false;
  const before = countPictures(editor);
  const at = editor.isFocused ? editor.state.selection.to : editor.state.doc.content.size;
  editor
    .chain()
    .command(({ tr }) => {
      closeHistory(tr);
      return true;
    })
    .insertContentAt(at, { type: 'pageImage', attrs: { ...picture } })
    .run();
  return countPictures(editor) > before;
}

/**
 * Downscales a picture and puts it into the page's text. Rejects with
 * "Could not read image" when it cannot be decoded; the editor is left
 * untouched then.
 */
export async function insertInlinePicture(editor: Editor, blob: Blob, maxWidth: number): Promise<void> {
  placeInlinePicture(editor, await prepareInlinePicture(blob, maxWidth));
}

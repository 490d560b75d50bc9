// The toolbar's additions to a page: pictures, shapes and sticky notes.

import type { Editor } from '@tiptap/core';
import { NOTE_COLORS } from '../../data/constants';
import { makePlacedImage, makeShape, makeStickyNote } from '../../data/pages';
import { modifyPageObjects } from '../../undo/pageEdits';
import type { ShapeKind } from '../../data/types';
import { liveEditorOf } from '../liveEditors';
import { objectsToFocus } from '../objects/objectsToFocus';
import { NEW_INLINE_PICTURE_WIDTH, PAGE_PICTURE_MAX_SIDE } from '../pictures/constants';
import { downscaleImage } from '../pictures/downscaleImage';
import { inlinePictureSize, insertInlinePicture } from '../pictures/insertInlinePicture';
import { LINE_SIZE, NEW_SHAPE_COLOR, SHAPE_SIZE } from './constants';
import { noteSpot, pictureSpot, placedPictureBlob, shapeSpot } from './placement';

/**
 * Puts a chosen picture on the page: in line in the page's live editor (or
 * the toolbar's), else as a placed picture. Rejects when it cannot be read
 * or stored.
 */
export async function addPicture(pageId: string, file: Blob, toolbarEditor: Editor | null): Promise<void> {
  const target = liveEditorOf(pageId) ?? toolbarEditor;
  if (target) {
    await insertInlinePicture(target, file, NEW_INLINE_PICTURE_WIDTH);
    if (!target.isDestroyed) target.commands.focus();
    return;
  }
  const { src, w, h } = await downscaleImage(file, PAGE_PICTURE_MAX_SIDE);
  const { width, height } = inlinePictureSize(w, h, NEW_INLINE_PICTURE_WIDTH);
  const blob = placedPictureBlob(file, src);
  await modifyPageObjects(pageId, (page) => {
    const { x, y } = pictureSpot(page.images.length);
    return { images: [...page.images, makePlacedImage(blob, x, y, width, height)] };
  });
}

export function addShape(pageId: string, kind: ShapeKind): Promise<void> {
  const size = kind === 'line' ? LINE_SIZE : SHAPE_SIZE;
  return modifyPageObjects(pageId, (page) => {
    const shapes = page.shapes ?? [];
    const { x, y } = shapeSpot(shapes.length);
    const shape = makeShape(kind, x, y, size.width, size.height, NEW_SHAPE_COLOR);
    objectsToFocus.add(shape.id);
    return { shapes: [...shapes, shape] };
  });
}

export function addStickyNote(pageId: string): Promise<void> {
  return modifyPageObjects(pageId, (page) => {
    const shapes = page.shapes ?? [];
    const { x, y } = noteSpot(shapes.filter((s) => s.kind === 'note').length);
    const note = makeStickyNote(x, y, NOTE_COLORS[0].value);
    objectsToFocus.add(note.id);
    return { shapes: [...shapes, note] };
  });
}

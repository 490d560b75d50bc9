import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { runAsUndoGroup } from '../../undo/journal';
import { makePlacedImage } from '../../data/pages';
import { modifyPageObjects } from '../../undo/pageEdits';
import { PAGE_WIDTH } from '../constants';
import type { PageImageFix } from '../../document/extensions/pageImage';
import { placedPictureBlob } from './placedPictureBlob';

export interface FixOnPageDeps {
  pageId: string;
  editor: Editor;
  /** Writes the page's changed text now, through the page's own saver. */
  flushText: () => void;
  /** Counts a promise as a running save. */
  track: <T>(promise: Promise<T>) => Promise<T>;
}

/** Where the figure's top-left corner stands on its page, in page pixels. */
function pagePoint(figure: HTMLElement, pageEl: Element): { x: number; y: number } {
  const page = pageEl.getBoundingClientRect();
  const box = figure.getBoundingClientRect();
  const zoom = page.width / PAGE_WIDTH || 1;
  return {
    x: Math.max(0, Math.round((box.left - page.left) / zoom)),
    y: Math.max(0, Math.round((box.top - page.top) / zoom)),
  };
}

// The node's position now: edits while the store was written may have
// moved it. Null when it is no longer in the text as it was.
function positionOf(doc: PMNode, node: PMNode, near: number): number | null {
  if (near < doc.content.size && doc.nodeAt(near) === node) return near;
  let found: number | null = null;
  doc.descendants((child, pos) => {
    if (found !== null) return false;
    if (child === node) found = pos;
    return found === null;
  });
  return found;
}

/**
 * "Fixed on page": the picture in line becomes a placed picture where its
 * block started, with its width and height, as one undo step. The picture
 * is decoded before anything changes and stored before it leaves the text,
 * so a failed write leaves it in the text.
 */
export async function fixPictureOnPage(fix: PageImageFix, deps: FixOnPageDeps): Promise<void> {
  const { editor, pageId } = deps;
  const pageEl = fix.dom.closest('.page');
  if (editor.isDestroyed || !pageEl) return;
  const node = editor.state.doc.nodeAt(fix.pos);
  if (node?.type.name !== 'pageImage') return;
  const { x, y } = pagePoint(fix.dom, pageEl);
  let blob: Blob;
  try {
    blob = await placedPictureBlob(fix.src);
  } catch {
    return;
  }
  const picture = makePlacedImage(blob, x, y, fix.width, fix.height);
  await deps.track(
    runAsUndoGroup(async (inGroup) => {
      await modifyPageObjects(pageId, (page) => ({ images: [...page.images, picture] }));
      if (editor.isDestroyed) return;
      const pos = positionOf(editor.state.doc, node, fix.pos);
      if (pos === null) return;
      inGroup(() => editor.view.dispatch(editor.state.tr.delete(pos, pos + node.nodeSize)));
      deps.flushText();
    }),
  );
}

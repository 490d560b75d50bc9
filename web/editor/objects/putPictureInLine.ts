import { runAsUndoGroup } from '../../undo/journal';
import { modifyPageObjects } from '../../undo/pageEdits';
import type { PlacedImage } from '../../data/types';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import { MAX_INLINE_WIDTH } from '../../document/constants';
import { liveEditorOf } from '../liveEditors';
import { placeInlinePicture, prepareInlinePicture } from '../pictures/insertInlinePicture';

/**
 * "In line with text": the placed picture goes into its page's text, as
 * wide as it was placed up to the text column, as one undo step. It is
 * decoded before anything changes; without a live editor, or when it cannot
 * be decoded or the text did not take it, the placed picture stays.
 * `beforeChange` runs once the picture is ready, before the change.
 */
export async function putPictureInLine(
  pageId: string,
  im: PlacedImage,
  track: <T>(promise: Promise<T>) => Promise<T>,
  beforeChange: () => void,
): Promise<void> {
  const editor = liveEditorOf(pageId);
  if (!editor || !im.blob) return;
  const picture = await prepareInlinePicture(im.blob, MAX_INLINE_WIDTH, im.width);
  if (editor.isDestroyed) return;
  beforeChange();
  await track(
    runAsUndoGroup(async () => {
      if (!placeInlinePicture(editor, picture)) return;
      // The text with the picture is written first; the placed one goes after.
      window.dispatchEvent(new Event(NOTEBOOK_FLUSH_EVENT));
      await modifyPageObjects(pageId, (page) => ({ images: page.images.filter((o) => o.id !== im.id) }));
    }),
  );
}

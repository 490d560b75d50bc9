import { useCallback } from 'react';
import { modifyPageObjects, moveObjectToPage } from '../../undo/pageEdits';
import type { Page, PlacedImage } from '../../data/types';
import { useApp } from '../../platform/AppContext';
import { objectKeys } from './objectKeys';
import { PlacedImageItem } from './PlacedImageItem';
import { putPictureInLine } from './putPictureInLine';
import { useArrowMove } from './useArrowMove';
import { useLayerSelection } from './useLayerSelection';
import { useObjectDrag } from './useObjectDrag';
import './objects.css';

export interface LayerProps {
  page: Page;
  /** The other page of the spread; absent when there is none. */
  facingPage?: Page;
  /** False while the pen or eraser is on: every press goes through to the ink. */
  interactive: boolean;
}

/**
 * The placed pictures of a live page: select, move, resize, turn, delete,
 * and drag onto the facing page.
 */
export function ImageLayer({ page, facingPage, interactive }: LayerProps) {
  const { trackSave, saveInBackground } = useApp();
  const pageId = page.id;
  const remove = useCallback(
    (id: string) => void saveInBackground(modifyPageObjects(pageId, (p) => ({ images: p.images.filter((im) => im.id !== id) }))),
    [pageId, saveInBackground],
  );
  const storeFields = (id: string, fields: Partial<PlacedImage>) =>
    saveInBackground(modifyPageObjects(pageId, (p) => ({ images: p.images.map((o) => (o.id === id ? { ...o, ...fields } : o)) })));
  const [selected, setSelected] = useLayerSelection('.placed-image', remove);
  const { arrowOverrides, keysFor } = useArrowMove<PlacedImage>((im, fields) => storeFields(im.id, fields));
  const facingId = facingPage?.id;
  const { overrides, startDrag } = useObjectDrag<PlacedImage>({
    resizeKind: () => 'picture',
    select: setSelected,
    hasFacingPage: () => facingId !== undefined,
    onDropOnFacing: (im, fields, point) => {
      setSelected(null);
      void saveInBackground(moveObjectToPage(pageId, facingId!, 'images', im.id, { ...fields, x: point.x, y: point.y }));
    },
    onStore: (im, fields) => void storeFields(im.id, fields),
  });

  return (
    <div className="image-layer">
      {page.images.map((stored) => {
        const im = { ...stored, ...arrowOverrides.get(stored.id), ...overrides.get(stored.id) };
        return (
          <PlacedImageItem
            key={im.id}
            im={im}
            selected={selected === im.id}
            interactive={interactive}
            onDown={(event, mode) => interactive && startDrag(event, im, mode)}
            onDelete={() => {
              setSelected(null);
              remove(im.id);
            }}
            onInline={() => {
              void saveInBackground(putPictureInLine(pageId, stored, trackSave, () => setSelected(null)));
            }}
            keys={objectKeys(keysFor(im), () => setSelected(im.id))}
          />
        );
      })}
    </div>
  );
}

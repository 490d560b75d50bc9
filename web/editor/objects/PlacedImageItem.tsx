import type { PointerEvent as ReactPointerEvent } from 'react';
import type { PlacedImage } from '../../data/types';
import { boxStyle } from '../StaticPage';
import { useObjectUrl } from '../useObjectUrl';
import { INLINE_BUTTON_LABEL, INLINE_BUTTON_TITLE, PICTURE_ALT, PICTURE_NAME } from './constants';
import type { DragMode } from './geometry';
import { ObjectHandles } from './ObjectHandles';
import type { ObjectKeys } from './objectKeys';

export interface PlacedImageItemProps {
  im: PlacedImage;
  selected: boolean;
  interactive: boolean;
  onDown: (event: ReactPointerEvent<HTMLElement>, mode: DragMode) => void;
  onDelete: () => void;
  /** "In line with text": the picture goes back into the page's text. */
  onInline?: () => void;
  /** Focus and keys of the picture itself. */
  keys: ObjectKeys;
}

/** One placed picture, drawn once its object URL exists. */
export function PlacedImageItem({ im, selected, interactive, onDown, onDelete, onInline, keys }: PlacedImageItemProps) {
  const url = useObjectUrl(im.blob, `${im.id}:${im.blob?.size}`);
  if (!url) return null;
  const handles = selected && interactive;
  return (
    <div
      className={`placed-image${handles ? ' selected' : ''}${interactive ? '' : ' passive'}`}
      role="group"
      aria-label={PICTURE_NAME}
      tabIndex={interactive ? 0 : -1}
      data-object-id={im.id}
      style={boxStyle(im)}
      onPointerDown={(e) => onDown(e, 'move')}
      {...keys}
    >
      <img src={url} alt={PICTURE_ALT} draggable={false} />
      {handles && <ObjectHandles of="image" onDown={onDown} onDelete={onDelete} />}
      {handles && onInline && (
        <button
          type="button"
          className="img-inline"
          title={INLINE_BUTTON_TITLE}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={onInline}
        >
          {INLINE_BUTTON_LABEL}
        </button>
      )}
    </div>
  );
}

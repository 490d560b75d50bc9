import { useRef } from 'react';
import type { Notebook } from '../../data/types';
import { useObjectUrl } from '../../editor/useObjectUrl';
import { HOME_TEXTS as T } from './constants';
import { useFittedCoverTitle } from './fitCoverTitle';
import { openedLabel, ownerInitial, shortDateLabel } from './labels';
import { titleClass } from './shelfList';
import { useNearWindow } from './useNearWindow';

/**
 * The shelf cover's picture. The key follows the picture: the record is read
 * again on every store change and its blob is a new object each time, while
 * the picture only changes with a write that moves `updatedAt`.
 */
export function MiniCoverPhoto({ notebook }: { notebook: Notebook }) {
  const blob = notebook.coverImage;
  const url = useObjectUrl(blob, blob ? `${notebook.id}:${notebook.updatedAt}:${blob.size}:${blob.type}` : '');
  return url ? <img className="mini-cover-photo" src={url} alt="" draggable={false} /> : null;
}

export interface MiniCoverProps {
  notebook: Notebook;
  selecting: boolean;
  /** Position in the pick order from 1; 0 when not picked. */
  pickNumber: number;
  onClick: () => void;
}

export function MiniCover({ notebook: nb, selecting, pickNumber, onClick }: MiniCoverProps) {
  const owner = nb.owner.trim();
  const size = titleClass(nb.title);
  const titleRef = useRef<HTMLSpanElement>(null);
  const coverRef = useRef<HTMLButtonElement>(null);
  useFittedCoverTitle(titleRef, nb.title);
  const pictureShown = useNearWindow(coverRef, nb.coverImage !== undefined);
  return (
    <button
      ref={coverRef}
      type="button"
      className="mini-cover"
      data-theme={nb.theme}
      title={selecting ? T.pick(nb.title) : T.open(nb.title)}
      onClick={onClick}
    >
      {selecting && <span className="pick-badge">{pickNumber > 0 ? pickNumber : ''}</span>}
      {nb.coverImage && pictureShown && <MiniCoverPhoto notebook={nb} />}
      <span ref={titleRef} className={size ? `mini-cover-title ${size}` : 'mini-cover-title'} title={nb.title}>
        {nb.title}
      </span>
      {nb.owner !== '' && (
        <span className="mini-cover-owner-row">
          <span className="mini-cover-avatar">{ownerInitial(owner)}</span>
          <span className="mini-cover-owner" title={nb.owner}>
            {nb.owner}
          </span>
        </span>
      )}
      <span className="mini-cover-meta">
        {shortDateLabel(nb.startDate)}
        <br />
        {openedLabel(nb.lastOpenedAt)}
      </span>
    </button>
  );
}

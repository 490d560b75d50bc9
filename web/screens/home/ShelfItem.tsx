import { memo } from 'react';
import type { Notebook } from '../../data/types';
import { isDesktopApp } from '../../platform/appInfo';
import { HOME_TEXTS as T } from './constants';
import { MiniCover } from './MiniCover';

/**
 * What the shelf's items do; one object for the screen's life, so that an
 * item renders again only when its own notebook or pick changes.
 */
export interface ShelfActions {
  open: (id: string) => void;
  rename: (notebook: Notebook) => void;
  shortcut: (notebook: Notebook) => void;
  delete: (notebook: Notebook) => void;
}

export interface ShelfItemProps {
  notebook: Notebook;
  selecting: boolean;
  /** Position in the pick order from 1; 0 when not picked. */
  pickNumber: number;
  actions: ShelfActions;
}

/** One notebook on the shelf: its cover, then its actions. */
export const ShelfItem = memo(function ShelfItem({ notebook: nb, selecting, pickNumber, actions }: ShelfItemProps) {
  return (
    <div className={pickNumber > 0 ? 'shelf-item picked' : 'shelf-item'}>
      <MiniCover notebook={nb} selecting={selecting} pickNumber={pickNumber} onClick={() => actions.open(nb.id)} />
      <div className="shelf-actions">
        <button type="button" className="link-btn" onClick={() => actions.rename(nb)}>
          {T.rename}
        </button>
        {isDesktopApp && (
          <button type="button" className="link-btn" title={T.shortcutTitle} onClick={() => actions.shortcut(nb)}>
            {T.shortcut}
          </button>
        )}
        <button type="button" className="link-btn danger" onClick={() => actions.delete(nb)}>
          {T.delete}
        </button>
      </div>
    </div>
  );
});

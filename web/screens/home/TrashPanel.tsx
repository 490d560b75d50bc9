import { useState } from 'react';
import type { Notebook } from '../../data/types';
import { PanelDialog } from '../../platform/PanelDialog';
import { TRASH_TEXTS as T } from './constants';
import { useActOnce } from './useActOnce';

const DELETED_DATE: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' };

export interface TrashPanelProps {
  /** Newest deletion first. */
  trash: readonly Notebook[];
  /** Page counts by notebook id; undefined until counted. */
  pageCounts: ReadonlyMap<string, number> | undefined;
  onRestore: (id: string) => Promise<void>;
  onDeleteForever: (id: string) => Promise<void>;
  onEmptyTrash: () => Promise<void>;
  onClose: () => void;
}

/**
 * The trashed notebooks with their way back and their way out. One
 * confirmation is pending at a time; closing the panel drops it.
 */
export function TrashPanel({ trash, pageCounts, onRestore, onDeleteForever, onEmptyTrash, onClose }: TrashPanelProps) {
  const [confirm, setConfirm] = useState<string | 'all' | null>(null);
  const [acting, act] = useActOnce();
  const confirmed = (action: () => Promise<void>) =>
    act(async () => {
      await action();
      setConfirm(null);
    });

  return (
    <PanelDialog title={T.title} onClose={onClose}>
      {trash.length === 0 ? (
        <p className="dim">{T.empty}</p>
      ) : (
        <>
          <p className="dim">{T.intro}</p>
          <ul className="trash-list">
            {trash.map((nb) => (
              <li key={nb.id} className="trash-row" data-theme={nb.theme}>
                <div className="trash-info">
                  <strong>{nb.title}</strong>
                  <span className="dim">
                    {nb.owner ? nb.owner + T.ownerSeparator : ''}
                    {pageCounts?.get(nb.id) ?? T.counting}
                    {T.pagesDeleted}
                    {new Date(nb.deletedAt ?? 0).toLocaleDateString(undefined, DELETED_DATE)}
                  </span>
                </div>
                <div className="trash-actions">
                  {confirm === nb.id ? (
                    <>
                      <span className="dim">{T.confirmDelete}</span>
                      <button type="button" className="btn" onClick={() => setConfirm(null)}>
                        {T.cancel}
                      </button>
                      <button
                        type="button"
                        className="btn danger-btn"
                        disabled={acting}
                        onClick={() => void confirmed(() => onDeleteForever(nb.id))}
                      >
                        {T.deleteForever}
                      </button>
                    </>
                  ) : (
                    <>
                      <button type="button" className="btn primary" disabled={acting} onClick={() => void act(() => onRestore(nb.id))}>
                        {T.restore}
                      </button>
                      <button type="button" className="btn" onClick={() => setConfirm(nb.id)}>
                        {T.deleteForever}
                      </button>
                    </>
                  )}
                </div>
              </li>
            ))}
          </ul>
          <div className="trash-foot">
            {confirm === 'all' ? (
              <>
                <span className="dim">{T.confirmEmpty}</span>
                <button type="button" className="btn" onClick={() => setConfirm(null)}>
                  {T.cancel}
                </button>
                <button type="button" className="btn danger-btn" disabled={acting} onClick={() => void confirmed(onEmptyTrash)}>
                  {T.emptyConfirmed}
                </button>
              </>
            ) : (
              <button type="button" className="btn" onClick={() => setConfirm('all')}>
                {T.emptyTrash}
              </button>
            )}
          </div>
        </>
      )}
    </PanelDialog>
  );
}

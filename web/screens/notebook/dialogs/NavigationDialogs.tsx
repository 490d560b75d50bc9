import { useEffect, useRef, useState } from 'react';
import { searchNotebook } from '../../../data/pages';
import type { Page, SearchHit } from '../../../data/types';
import { PanelDialog } from '../../../platform/PanelDialog';
import {
  BOOKMARKS_EMPTY,
  BOOKMARKS_TITLE,
  bookmarkLine,
  CONTENTS_EMPTY,
  CONTENTS_TITLE,
  GOTO_BUTTON,
  GOTO_LABEL,
  GOTO_TITLE,
  gotoPlaceholder,
  hitPageLine,
  resultCount,
  SEARCH_LABEL,
  SEARCH_PLACEHOLDER,
  SEARCH_TITLE,
  UNTITLED,
} from './texts';

interface PagesDialogProps {
  pages: Page[];
  onGo: (pageNumber: number) => void;
  onClose: () => void;
}

/**
 * A date text (yyyy-mm-dd) at local midnight of that day, with the month's
 * full name; empty for an empty date.
 */
export function longDateLabel(date: string): string {
  if (!date) return '';
  const [y, m, d] = date.split('-').map(Number);
  return new Date(y, m - 1, d).toLocaleDateString(undefined, { day: 'numeric', month: 'long', year: 'numeric' });
}

// Choosing an entry turns there first, then closes.
const choose = ({ onGo, onClose }: Pick<PagesDialogProps, 'onGo' | 'onClose'>, pageNumber: number) => () => {
  onGo(pageNumber);
  onClose();
};

export function TableOfContentsDialog(props: PagesDialogProps) {
  const entries = props.pages.filter((p) => p.title.trim() !== '');
  return (
    <PanelDialog title={CONTENTS_TITLE} onClose={props.onClose}>
      {entries.length === 0 ? (
        <p className="dim">{CONTENTS_EMPTY}</p>
      ) : (
        <div className="toc">
          {entries.map((p) => (
            <button key={p.id} type="button" onClick={choose(props, p.pageNumber)}>
              <span className="toc-title">{p.title}</span>
              <span className="toc-dots" />
              <span className="toc-page">{p.pageNumber}</span>
            </button>
          ))}
        </div>
      )}
    </PanelDialog>
  );
}

export function BookmarksDialog(props: PagesDialogProps) {
  const entries = props.pages.filter((p) => p.bookmarked);
  return (
    <PanelDialog title={BOOKMARKS_TITLE} onClose={props.onClose}>
      {entries.length === 0 ? (
        <p className="dim">{BOOKMARKS_EMPTY}</p>
      ) : (
        <div className="toc">
          {entries.map((p) => (
            <button key={p.id} type="button" onClick={choose(props, p.pageNumber)}>
              <span className="toc-title">{bookmarkLine(p.pageNumber, p.title)}</span>
            </button>
          ))}
        </div>
      )}
    </PanelDialog>
  );
}

export function GoToPageDialog({ total, onGo, onClose }: { total: number; onGo: (p: number) => void; onClose: () => void }) {
  const [value, setValue] = useState('');
  const go = () => {
    const v = value.trim() === '' ? NaN : Number(value);
    if (v >= 1 && v <= total) choose({ onGo, onClose }, v)();
  };
  return (
    <PanelDialog title={GOTO_TITLE} onClose={onClose}>
      <div className="goto">
        <input
          type="number"
          autoFocus
          min={1}
          max={total}
          placeholder={gotoPlaceholder(total)}
          aria-label={GOTO_LABEL}
          value={value}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') go();
          }}
        />
        <button type="button" className="btn primary" onClick={go}>
          {GOTO_BUTTON}
        </button>
      </div>
    </PanelDialog>
  );
}

export function SearchDialog({ notebookId, onGo, onClose }: { notebookId: string; onGo: (p: number) => void; onClose: () => void }) {
  const [text, setText] = useState('');
  const [hits, setHits] = useState<SearchHit[]>([]);
  // Only the newest run's answer is shown; an older one arriving late is dropped.
  const latest = useRef(0);
  useEffect(() => () => void (latest.current = -1), []);
  const search = (query: string) => {
    setText(query);
    const run = ++latest.current;
    searchNotebook(notebookId, query).then(
      (found) => {
        if (latest.current === run) setHits(found);
      },
      () => {
        if (latest.current === run) setHits([]);
      },
    );
  };
  return (
    <PanelDialog title={SEARCH_TITLE} onClose={onClose}>
      <input
        className="search-input"
        autoFocus
        placeholder={SEARCH_PLACEHOLDER}
        aria-label={SEARCH_LABEL}
        value={text}
        onChange={(e) => search(e.target.value)}
      />
      <div role="status">{text.trim() !== '' && <p className="dim">{resultCount(hits.length)}</p>}</div>
      <div className="results">
        {hits.map(({ page, snippet }) => (
          <button key={page.id} type="button" onClick={choose({ onGo, onClose }, page.pageNumber)}>
            <strong>{page.title || UNTITLED}</strong>
            <span className="dim">{hitPageLine(longDateLabel(page.date), page.pageNumber)}</span>
            <span className="snippet">{snippet}</span>
          </button>
        ))}
      </div>
    </PanelDialog>
  );
}

import { useMemo } from 'react';
import {
  EMOJI_NONE_FOUND,
  EMOJI_RESULTS_HEADING,
  EMOJI_SEARCH_LABEL,
  EMOJI_SEARCH_PLACEHOLDER,
  EMOJI_TOOLTIP_WORDS,
} from './constants';
import { categoryEmoji, emojiKeywords, searchEmoji } from './emoji';
import { EMOJI_CATEGORIES } from './emojiCatalogue';
import { EmojiGrid } from './EmojiGrid';
import { ToolbarPopover } from './ToolbarPopover';

interface EmojiPopoverProps {
  category: string;
  setCategory: (id: string) => void;
  search: string;
  setSearch: (text: string) => void;
  onInsert: (emoji: string) => void;
}

export function EmojiPopover({ category, setCategory, search, setSearch, onInsert }: EmojiPopoverProps) {
  const searching = search.trim() !== '';
  const results = useMemo(() => (searching ? searchEmoji(search) : []), [search, searching]);
  const shown = EMOJI_CATEGORIES.find((c) => c.id === category) ?? EMOJI_CATEGORIES[0];
  const grid = useMemo(() => categoryEmoji(shown), [shown]);

  const insertFound = (emoji: string) => {
    setSearch('');
    onInsert(emoji);
  };

  return (
    <ToolbarPopover className="emoji-pop" focusField>
      <input
        className="emoji-search"
        value={search}
        placeholder={EMOJI_SEARCH_PLACEHOLDER}
        aria-label={EMOJI_SEARCH_LABEL}
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          if (results[0]) insertFound(results[0]);
        }}
      />
      {searching ? (
        <>
          <div className="emoji-heading">{EMOJI_RESULTS_HEADING}</div>
          {results.length === 0 ? (
            <p className="emoji-none">{EMOJI_NONE_FOUND}</p>
          ) : (
            <EmojiGrid
              key={`search:${search}`}
              emoji={results}
              titleOf={(emoji) => emojiKeywords(emoji).slice(0, EMOJI_TOOLTIP_WORDS).join(' ')}
              onPick={insertFound}
            />
          )}
        </>
      ) : (
        <>
          <div className="emoji-tabs" role="tablist">
            {EMOJI_CATEGORIES.map((c) => (
              <button
                key={c.id}
                type="button"
                role="tab"
                className="emoji-tab"
                title={c.name}
                aria-selected={c.id === shown.id}
                onClick={() => setCategory(c.id)}
              >
                {c.icon}
              </button>
            ))}
          </div>
          <div className="emoji-heading">{shown.name}</div>
          <EmojiGrid key={shown.id} emoji={grid} onPick={onInsert} />
        </>
      )}
    </ToolbarPopover>
  );
}

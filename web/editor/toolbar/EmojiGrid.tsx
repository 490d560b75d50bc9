import { useRef, useState, type KeyboardEvent } from 'react';
import { columnsOf, gridTarget } from './gridKeys';

interface EmojiGridProps {
  emoji: readonly string[];
  /** The tooltip of one emoji, if it has one. */
  titleOf?: (emoji: string) => string;
  onPick: (emoji: string) => void;
}

/**
 * A grid of emoji buttons that is one stop of the Tab key: the arrow keys,
 * Home and End move among the emoji, and Tab leaves the grid from the emoji
 * last reached. Give it a new key when its emoji change.
 */
export function EmojiGrid({ emoji, titleOf, onPick }: EmojiGridProps) {
  const grid = useRef<HTMLDivElement>(null);
  const [current, setCurrent] = useState(0);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const box = grid.current;
    if (!box || event.altKey || event.ctrlKey || event.metaKey) return;
    const buttons = [...box.querySelectorAll<HTMLButtonElement>(':scope > button')];
    const from = buttons.indexOf(event.target as HTMLButtonElement);
    if (from < 0) return;
    const to = gridTarget(event.key, from, buttons.length, columnsOf(buttons));
    if (to === null) return;
    event.preventDefault();
    setCurrent(to);
    const target = buttons[to];
    // Only the grid scrolls to show it, never the window.
    target.focus({ preventScroll: true });
    const inside = target.getBoundingClientRect();
    const frame = box.getBoundingClientRect();
    if (inside.top < frame.top) box.scrollTop -= frame.top - inside.top;
    else if (inside.bottom > frame.bottom) box.scrollTop += inside.bottom - frame.bottom;
  };

  return (
    <div ref={grid} className="emoji-grid" onKeyDown={onKeyDown}>
      {emoji.map((e, i) => (
        <button key={e} type="button" tabIndex={i === current ? 0 : -1} title={titleOf?.(e)} onClick={() => onPick(e)}>
          {e}
        </button>
      ))}
    </div>
  );
}

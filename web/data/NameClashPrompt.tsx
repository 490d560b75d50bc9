import { useEffect, useRef, useState } from 'react';
import { Dialog } from '../platform/dialog/Dialog';
import { CLASH_TEXTS } from './constants';
import { setClashPrompt } from './nameClash';
import type { ClashAnswer, ClashChoice, ClashInfo } from './types';

interface ClashRequest {
  info: ClashInfo;
  resolve: (answer: ClashAnswer) => void;
}

/**
 * Asks what to do with a restored notebook whose title is taken. Mounted once
 * by the root; questions from every caller queue here and are answered one
 * at a time. It cannot be dismissed without an answer.
 */
export function NameClashDialog() {
  // The queue lives in a ref so that unmounting can answer every question,
  // including ones that arrived after the last render.
  const requests = useRef<ClashRequest[]>([]);
  const [current, setCurrent] = useState<ClashRequest | null>(null);
  const [all, setAll] = useState(false);

  useEffect(() => {
    const queue = requests.current;
    setClashPrompt(
      (info) =>
        new Promise<ClashAnswer>((resolve) => {
          queue.push({ info, resolve });
          if (queue.length === 1) {
            setAll(false);
            setCurrent(queue[0]);
          }
        }),
    );
    return () => {
      setClashPrompt(null);
      for (const request of queue.splice(0)) request.resolve({ choice: 'skip', all: false });
    };
  }, []);

  if (!current) return null;

  const answer = (choice: ClashChoice) => {
    const queue = requests.current;
    queue.shift()?.resolve({ choice, all });
    setAll(false);
    setCurrent(queue[0] ?? null);
  };

  const { info } = current;
  const remaining = info.remaining ?? 0;
  return (
    <Dialog label={CLASH_TEXTS.label} backdropClassName="clash-backdrop">
      <h2>{CLASH_TEXTS.heading(info.title)}</h2>
      <p className="dim">{info.identical ? CLASH_TEXTS.identical : CLASH_TEXTS.different}</p>
      <div className="modal-actions">
        <button type="button" className="btn primary" onClick={() => answer('add')}>
          {CLASH_TEXTS.add(info.numbered)}
        </button>
        <button type="button" className="btn" onClick={() => answer('skip')}>
          {CLASH_TEXTS.skip}
        </button>
      </div>
      {remaining > 0 && (
        <label className="check">
          <input type="checkbox" checked={all} onChange={(event) => setAll(event.target.checked)} />
          {CLASH_TEXTS.rest(remaining)}
        </label>
      )}
    </Dialog>
  );
}

import { useEffect, useRef, useState } from 'react';
import { htmlToText, pagePlace } from '../data/pages';
import { listenUnsavedPageText, type UnsavedPageText } from '../editor/unsavedPageText';
import { UNSAVED_TEXT_COPIED, UNSAVED_TEXT_COPY, UNSAVED_TEXT_COPY_FAILED, unsavedTextMessage } from '../platform/constants';
import { copyToClipboard } from '../platform/copyToClipboard';

interface Unsaved extends UnsavedPageText {
  key: number;
  place: Awaited<ReturnType<typeof pagePlace>>;
}

/**
 * Tells the user, on whatever screen, that a change to a page could not be
 * saved, and gives them its text. It stays until dismissed: the words exist
 * nowhere else. Several such changes are shown one after the other.
 */
export function UnsavedTextBanner() {
  const [queue, setQueue] = useState<Unsaved[]>([]);
  const [copyState, setCopyState] = useState<'idle' | 'copied' | 'failed'>('idle');
  const count = useRef(0);
  // Look-ups take turns, so reports are shown in the order they came.
  const lookups = useRef(Promise.resolve());

  useEffect(
    () =>
      listenUnsavedPageText((detail) => {
        const key = ++count.current;
        lookups.current = lookups.current
          .then(() => pagePlace(detail.pageId))
          .catch(() => null)
          .then((place) => setQueue((list) => [...list, { ...detail, key, place }]));
      }),
    [],
  );

  const current = queue[0];
  if (!current) return null;
  const copy = async () => {
    const copied = await copyToClipboard(current.html, htmlToText(current.html, '\n').trim());
    setCopyState(copied ? 'copied' : 'failed');
  };
  const dismiss = () => {
    setCopyState('idle');
    setQueue((list) => list.slice(1));
  };
  return (
    <div key={current.key} className="top-banner error unsaved-text" role="alert">
      <span className="banner-text">{unsavedTextMessage(current.place)}</span>
      <button type="button" className="link-btn" onClick={() => void copy()}>
        {copyState === 'copied' ? UNSAVED_TEXT_COPIED : copyState === 'failed' ? UNSAVED_TEXT_COPY_FAILED : UNSAVED_TEXT_COPY}
      </button>
      <button type="button" className="banner-x" aria-label="Dismiss message" title="Dismiss" onClick={dismiss}>
        ×
      </button>
    </div>
  );
}

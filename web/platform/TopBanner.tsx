import { useEffect, useEffectEvent } from 'react';
import type { BannerMessage } from './banner';
import { ERROR_BANNER_MS, NOTE_BANNER_MS } from './constants';

/**
 * A short message at the top of the screen that closes by itself: notes after
 * 5 s, errors after 9 s, each counted from its own appearance.
 */
export function TopBanner({ message, onClose }: { message: BannerMessage | null; onClose: () => void }) {
  // The owner may pass a new closure on every render; the count must not restart.
  const close = useEffectEvent(() => onClose());
  const id = message?.id;
  const kind = message?.kind;

  useEffect(() => {
    if (id === undefined) return;
    const timer = window.setTimeout(() => close(), kind === 'error' ? ERROR_BANNER_MS : NOTE_BANNER_MS);
    return () => window.clearTimeout(timer);
  }, [id, kind]);

  if (!message) return null;
  return (
    <div className={`top-banner ${message.kind}`} role={message.kind === 'error' ? 'alert' : 'status'}>
      <span className="banner-text">{message.text}</span>
      <button type="button" className="banner-x" aria-label="Dismiss message" title="Dismiss" onClick={onClose}>
        ×
      </button>
    </div>
  );
}

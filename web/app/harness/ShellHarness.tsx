import { useEffect, useState } from 'react';
import { useApp } from '../../platform/AppContext';
import { bannerMessage } from '../../platform/banner';
import type { BannerMessage } from '../../platform/banner';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import { PanelDialog } from '../../platform/PanelDialog';
import { TopBanner } from '../../platform/TopBanner';
import { writeHarnessText } from './harnessStore';

// Test builds only (`?harness`): the shell's pieces with just enough around
// them to drive them from end-to-end tests.

function BannerBench() {
  const [message, setMessage] = useState<BannerMessage | null>(null);
  return (
    <section>
      <button type="button" className="btn" onClick={() => setMessage(bannerMessage('note', 'A note'))}>
        Show note
      </button>
      <button type="button" className="btn" onClick={() => setMessage(bannerMessage('error', 'An error'))}>
        Show error
      </button>
      <button type="button" className="link-btn" onClick={() => setMessage(null)}>
        Clear
      </button>
      <TopBanner message={message} onClose={() => setMessage(null)} />
    </section>
  );
}

function DialogBench() {
  // Two independent flags, so closing both on one press would show.
  const [first, setFirst] = useState(false);
  const [second, setSecond] = useState(false);
  // A dialog with nothing in it: the floor the help dialog's opening is measured against.
  const [empty, setEmpty] = useState(false);
  return (
    <section>
      <button type="button" className="btn" onClick={() => setFirst(true)}>
        Open first dialog
      </button>
      <button type="button" className="btn" onClick={() => setEmpty(true)}>
        Open an empty dialog
      </button>
      {empty && <PanelDialog title="Empty" onClose={() => setEmpty(false)} />}
      {first && (
        <PanelDialog title="First" onClose={() => setFirst(false)}>
          <button type="button" className="btn" onClick={() => setSecond(true)}>
            Open second dialog
          </button>
        </PanelDialog>
      )}
      {second && (
        <PanelDialog title="Second" onClose={() => setSecond(false)}>
          <input
            aria-label="Cancels Escape"
            onKeyDown={(event) => {
              if (event.key === 'Escape') event.preventDefault();
            }}
          />
        </PanelDialog>
      )}
    </section>
  );
}

function SettingsBench() {
  const { reduceMotion, setReduceMotion } = useApp();
  return (
    <label className="check">
      <input type="checkbox" checked={reduceMotion} onChange={(e) => setReduceMotion(e.target.checked)} />
      Reduce animations
    </label>
  );
}

/**
 * A page that writes its text only when asked to flush, in the background,
 * like a page editor with a pending save.
 */
function FlushBench() {
  const { saveInBackground, saveState } = useApp();
  const [text, setText] = useState('');
  useEffect(() => {
    const flush = () => void saveInBackground(writeHarnessText(text));
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, flush);
    return () => window.removeEventListener(NOTEBOOK_FLUSH_EVENT, flush);
  }, [text, saveInBackground]);
  return (
    <section>
      <textarea aria-label="Harness text" value={text} onChange={(e) => setText(e.target.value)} />
      <span data-testid="save-state">{saveState}</span>
    </section>
  );
}

export default function ShellHarness() {
  return (
    <main className="screen-placeholder" data-testid="shell-harness">
      <BannerBench />
      <DialogBench />
      <SettingsBench />
      <FlushBench />
    </main>
  );
}

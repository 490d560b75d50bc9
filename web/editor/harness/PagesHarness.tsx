import type { Editor } from '@tiptap/core';
import { useLiveQuery } from 'dexie-react-hooks';
import { useEffect, useRef, useState } from 'react';
import { db } from '../../data/db';
import { createNotebook } from '../../data/notebooks';
import { insertPage, loadPages, updatePage } from '../../data/pages';
import type { Page } from '../../data/types';
import { useApp } from '../../shell/AppContext';
import { PageEditor } from '../PageEditor';
import { StaticPage } from '../StaticPage';
import { BareEditor } from './BareEditor';
import { startTypingHold, typeText } from '../typingHold';
import './PagesHarness.css';

// Test builds only (`?pages-harness`): two page editors side by side on real
// records, driven by end-to-end tests through `window.pagesHarness`.

interface FocusRequest {
  id: string;
  blocks?: number;
  end?: boolean;
  backspace?: boolean;
}

interface PagesHarnessHooks {
  notebookId: string;
  pageIds: string[];
  /// Text writes that reached the store, in order.
  writes: { pageId: string; contentHTML: string }[];
  /// While true, every text write of the store fails.
  failWrites: boolean;
  update: (pageId: string, changes: Partial<Page>) => Promise<void>;
  read: (pageId: string) => Promise<Page | undefined>;
  setMounted: (index: number, on: boolean) => void;
  requestFocus: (request: FocusRequest | null) => void;
  startHold: (index: number) => void;
  setStatic: (on: boolean) => void;
  /// Shows a bare Tiptap editor holding `html` (null hides it).
  setBare: (html: string | null) => void;
  backAtStart: string[];
}

declare global {
  interface Window {
    pagesHarness?: PagesHarnessHooks;
  }
}

let setup: Promise<{ notebookId: string; pageIds: string[] }> | null = null;

// One notebook of two pages per load of the harness.
function setUpNotebook() {
  setup ??= (async () => {
    const notebook = await createNotebook('Harness', '', '', 'classic');
    await insertPage(notebook.id);
    const pages = await loadPages(notebook.id);
    return { notebookId: notebook.id, pageIds: pages.map((p) => p.id) };
  })();
  return setup;
}

export default function PagesHarness() {
  const { saveState } = useApp();
  const [ids, setIds] = useState<{ notebookId: string; pageIds: string[] } | null>(null);
  const [mounted, setMounted] = useState([true, true]);
  const [focus, setFocus] = useState<FocusRequest | null>(null);
  const [showStatic, setShowStatic] = useState(false);
  const [bare, setBare] = useState<string | null>(null);
  const editors = useRef(new Map<string, Editor>());

  const notebook = useLiveQuery(() => (ids ? db.notebooks.get(ids.notebookId) : undefined), [ids]);
  const pages = useLiveQuery(() => (ids ? loadPages(ids.notebookId) : []), [ids]);

  useEffect(() => {
    let active = true;
    void setUpNotebook().then((made) => {
      if (!active) return;
      setIds(made);
      const hooks: PagesHarnessHooks = {
        ...made,
        writes: [],
        failWrites: false,
        update: (pageId, changes) => updatePage(pageId, changes),
        read: (pageId) => db.pages.get(pageId),
        setMounted: (index, on) => setMounted((m) => m.map((v, i) => (i === index ? on : v))),
        requestFocus: setFocus,
        startHold: (index) => {
          const pageId = made.pageIds[index];
          startTypingHold(pageId, (text) => {
            const editor = editors.current.get(pageId);
            if (editor && !editor.isDestroyed) typeText(editor, text);
          });
        },
        setStatic: setShowStatic,
        setBare,
        backAtStart: [],
      };
      window.pagesHarness = hooks;
    });
    return () => {
      active = false;
    };
  }, []);

  // Watches text writes on their way into the store, and fails them on demand.
  useEffect(() => {
    const watch = (changes: Partial<Page>, pageId: string) => {
      const hooks = window.pagesHarness;
      if (!hooks || !('contentHTML' in changes)) return;
      if (hooks.failWrites) throw new Error('Harness write failure');
      hooks.writes.push({ pageId, contentHTML: changes.contentHTML ?? '' });
    };
    db.pages.hook('updating', watch as never);
    return () => db.pages.hook('updating').unsubscribe(watch as never);
  }, []);

  if (!ids || !notebook || !pages || pages.length < 2) return <div className="loading">Opening…</div>;

  return (
    <main className="pages-harness" data-theme="classic" data-testid="pages-harness">
      <p>
        Save state: <span data-testid="save-state">{saveState}</span>
      </p>
      <div className="pages-harness-spread">
        {pages.slice(0, 2).map((page, index) =>
          showStatic ? (
            <StaticPage key={page.id} page={page} side={index === 0 ? 'left' : 'right'} notebook={notebook} />
          ) : mounted[index] ? (
            <PageEditor
              key={page.id}
              page={page}
              side={index === 0 ? 'left' : 'right'}
              notebook={notebook}
              onEditor={(id, editor) => {
                if (editor) editors.current.set(id, editor);
                else editors.current.delete(id);
              }}
              onBackAtStart={(p, key) => window.pagesHarness?.backAtStart.push(`${p.pageNumber}:${key}`)}
              autoFocus={focus?.id === page.id}
              focusBlocks={focus?.blocks}
              focusEnd={focus?.end}
              focusBackspace={focus?.backspace}
              onAutoFocused={() => setFocus(null)}
            />
          ) : (
            <div key={page.id} className="pages-harness-gap" />
          ),
        )}
      </div>
      {bare !== null && <BareEditor html={bare} />}
      <button type="button" className="btn" data-testid="outside">
        Outside the pages
      </button>
    </main>
  );
}

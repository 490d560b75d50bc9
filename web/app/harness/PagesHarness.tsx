import type { Editor } from '@tiptap/core';
import { useLiveQuery } from 'dexie-react-hooks';
import { useEffect, useRef, useState } from 'react';
import { db } from '../../data/db';
import { createNotebook } from '../../data/notebooks';
import { insertPage, loadPages, updatePage } from '../../data/pages';
import type { Page } from '../../data/types';
import { useApp, type PenSettings } from '../../platform/AppContext';
import { liveEditorOf } from '../../editor/liveEditors';
import { PageEditor } from '../../editor/PageEditor';
import { JOIN_FROM_NEXT_EVENT } from '../../editor/pagination/constants';
import { flowDoc, openPullTried, receiveOverflow } from '../../editor/pagination/flow';
import { prependOverflowToPage } from '../../editor/pagination/overflowIntoRecord';
import { flowText, flowViolations, spreadHooks, type SpreadHooks } from '../../editor/pagination/harness/flowHooks';
import { pageSchema } from '../../document/schema';
import { StaticPage } from '../../editor/StaticPage';
import { downscaleImage, type ScaledImage } from '../../editor/pictures/downscaleImage';
import { BareEditor } from './BareEditor';
import { measureInk, type StoredInk } from './inkHooks';
import { journalHooks } from './journalHooks';
import type { JournalHooks } from './journalHooks';
import { startTypingHold, typeText, typingHeld } from '../../editor/typingHold';
import './PagesHarness.css';

// Test builds only (`?pages-harness`): two page editors side by side on real
// records and a third page kept off screen, driven by end-to-end tests
// through `window.pagesHarness`. It plays the notebook view's side of the
// text flow: overflow goes straight into the next live editor, or into the
// record of a page that is not on screen.

interface FocusRequest {
  id: string;
  blocks?: number;
  end?: boolean;
  backspace?: boolean;
  join?: boolean;
}

interface PagesHarnessHooks extends SpreadHooks {
  notebookId: string;
  /** The two pages on screen. */
  pageIds: string[];
  /** The page after them, never on screen. */
  offScreenId: string;
  /** Text writes that reached the store, in order. */
  writes: { pageId: string; contentHTML: string }[];
  /** While true, every write of text, objects or ink to a page fails. */
  failWrites: boolean;
  /** Writes failed so far by `failWrites`. */
  failedWrites: number;
  /** Ink and object writes that reached the store, in order. */
  inkWrites: { pageId: string; size: number }[];
  objectWrites: { pageId: string; images?: number; shapes?: number }[];
  /** The pen settings of the application context. */
  setPen: (changes: Partial<PenSettings>) => void;
  /** The toolbar's "Clear drawing on this page". */
  clearInk: () => void;
  setActivePage: (pageId: string | null) => void;
  /** The stored drawing of a page, measured. */
  storedInk: (pageId: string, points?: [number, number][], column?: number) => Promise<StoredInk | null>;
  update: (pageId: string, changes: Partial<Page>) => Promise<void>;
  read: (pageId: string) => Promise<Page | undefined>;
  setMounted: (index: number, on: boolean) => void;
  requestFocus: (request: FocusRequest | null) => void;
  startHold: (index: number) => void;
  /** Keys typed now wait for the page that is to take the caret. */
  holding: () => boolean;
  setStatic: (on: boolean) => void;
  /** Shows a bare Tiptap editor holding `html` (null hides it). */
  setBare: (html: string | null) => void;
  backAtStart: string[];
  journal: JournalHooks;
  /** While true, Backspace at the start of the right page joins it up. */
  joins: boolean;
  setZoom: (zoom: number) => void;
  downscaleImage: (blob: Blob, max?: number) => Promise<ScaledImage>;
  /**
   * Stores the three pages' text and line spacing, then mounts both
   * editors afresh.
   */
  load: (htmls: string[], lineSpacing: number) => Promise<void>;
  /**
   * Stores `html` as the text of page `index` and mounts its editor afresh
   * on it; the other page's editor stays as it is.
   */
  reopen: (index: number, html: string) => Promise<void>;
  /** Both live editors have tried the pull that follows their opening. */
  openPullsTried: () => boolean;
  /** The live editor of page `index`. */
  editorAt: (index: number) => Editor;
  /** How many lines the text column of page `index` holds. */
  rows: (index: number) => number;
  /** The index of the page holding the focus, -1 for none. */
  focused: () => number;
  /** The stored text of the three pages. */
  stored: () => Promise<string[]>;
  /** The text of all three pages joined, as `flowText` gives it. */
  text: () => Promise<string>;
  violations: () => Promise<string[]>;
  /** Every live page's record holds exactly what its editor shows. */
  savedMatches: () => Promise<boolean>;
}

declare global {
  interface Window {
    pagesHarness?: PagesHarnessHooks;
  }
}

type Made = { notebookId: string; pageIds: string[]; offScreenId: string };
let setup: Promise<Made> | null = null;

// One notebook of three pages per load of the harness.
function setUpNotebook() {
  setup ??= (async () => {
    const notebook = await createNotebook('Harness', '', '', 'classic');
    await insertPage(notebook.id);
    await insertPage(notebook.id);
    const ids = (await loadPages(notebook.id)).map((p) => p.id);
    return { notebookId: notebook.id, pageIds: ids.slice(0, 2), offScreenId: ids[2] };
  })();
  return setup;
}

export default function PagesHarness() {
  const app = useApp();
  const { saveState, saveInBackground } = app;
  const appRef = useRef(app);
  appRef.current = app;
  const [ids, setIds] = useState<Made | null>(null);
  const [mounted, setMounted] = useState([true, true]);
  const [focus, setFocus] = useState<FocusRequest | null>(null);
  const [showStatic, setShowStatic] = useState(false);
  const [bare, setBare] = useState<string | null>(null);
  const [zoom, setZoom] = useState(1);
  const [generation, setGeneration] = useState(0);

  const notebook = useLiveQuery(() => (ids ? db.notebooks.get(ids.notebookId) : undefined), [ids]);
  const pages = useLiveQuery(() => (ids ? loadPages(ids.notebookId) : []), [ids]);
  const pagesRef = useRef(pages);
  pagesRef.current = pages;

  useEffect(() => {
    let active = true;
    void setUpNotebook().then((made) => {
      if (!active) return;
      setIds(made);
      const allIds = [...made.pageIds, made.offScreenId];
      const editorAt = (index: number) => liveEditorOf(allIds[index])!;
      const live = (index: number) => liveEditorOf(allIds[index]);
      const stored = async () => Promise.all(allIds.map(async (id) => (await db.pages.get(id))?.contentHTML ?? ''));
      const until = async (done: () => boolean) => {
        while (!done()) await new Promise((resolve) => setTimeout(resolve, 10));
      };
      // Editors mount with the records the live query brings.
      const storeTexts = async (texts: { id: string; html: string }[]) => {
        await Promise.all(texts.map(({ id, html }) => updatePage(id, { contentHTML: html })));
        await until(() => texts.every(({ id, html }) => pagesRef.current?.find((p) => p.id === id)?.contentHTML === html));
      };
      const docs = async () => (await stored()).map((html, i) => live(i)?.state.doc ?? flowDoc(pageSchema(), html));
      const hooks: PagesHarnessHooks = {
        ...made,
        writes: [],
        failWrites: false,
        failedWrites: 0,
        inkWrites: [],
        objectWrites: [],
        setPen: (changes) => appRef.current.setPen(changes),
        clearInk: () => appRef.current.requestInkClear(),
        setActivePage: (pageId) => appRef.current.setActivePageId(pageId),
        storedInk: async (pageId, points = [], column = 0) =>
          measureInk((await db.pages.get(pageId))?.ink ?? null, points, column),
        update: (pageId, changes) => updatePage(pageId, changes),
        read: (pageId) => db.pages.get(pageId),
        setMounted: (index, on) => setMounted((m) => m.map((v, i) => (i === index ? on : v))),
        requestFocus: setFocus,
        startHold: (index) => {
          const pageId = made.pageIds[index];
          startTypingHold(pageId, (text) => {
            const editor = liveEditorOf(pageId);
            if (editor) typeText(editor, text);
          });
        },
        holding: typingHeld,
        setStatic: setShowStatic,
        setBare,
        backAtStart: [],
        journal: journalHooks(made.pageIds),
        joins: true,
        setZoom,
        downscaleImage,
        load: async (htmls, lineSpacing) => {
          setMounted([false, false]);
          await db.notebooks.update(made.notebookId, { lineSpacing });
          await storeTexts(allIds.map((id, i) => ({ id, html: htmls[i] ?? '<p></p>' })));
          hooks.writes = [];
          setGeneration((g) => g + 1);
          setMounted([true, true]);
        },
        reopen: async (index, html) => {
          const show = (on: boolean) => setMounted((m) => m.map((v, i) => (i === index ? on : v)));
          show(false);
          await until(() => !live(index));
          await storeTexts([{ id: allIds[index], html }]);
          show(true);
          await until(() => !!live(index) && !live(index)!.isDestroyed);
        },
        openPullsTried: () => [0, 1].every((i) => !live(i) || openPullTried(live(i)!)),
        editorAt,
        ...spreadHooks(editorAt),
        rows: (index) => {
          const editor = editorAt(index);
          const wrap = editor.view.dom.closest<HTMLElement>('.editor-wrap')!;
          const unit = parseFloat(getComputedStyle(wrap.closest('.page')!).getPropertyValue('--line-unit'));
          return Math.floor(wrap.clientHeight / unit);
        },
        focused: () => allIds.findIndex((_id, i) => live(i)?.view.hasFocus() ?? false),
        stored,
        text: async () => flowText(await docs()),
        violations: async () => flowViolations((await docs()).map((doc, i) => ({ editor: live(i), doc }))),
        savedMatches: async () => (await stored()).every((html, i) => (live(i)?.getHTML() ?? html) === html),
      };
      window.pagesHarness = hooks;
    });
    return () => {
      active = false;
    };
  }, []);

  // Watches text, object and ink writes on their way into the store, and
  // fails them on demand. The store's own change hook cannot tell: it reports
  // every list and picture of the record as changed.
  useEffect(() => {
    const table = db.pages;
    const update = table.update;
    const watched = function (this: typeof table, key: string, changes: Partial<Page>) {
      const hooks = window.pagesHarness;
      const text = 'contentHTML' in changes;
      const ink = 'ink' in changes;
      const objects = 'images' in changes || 'shapes' in changes;
      if (hooks && (text || ink || objects)) {
        if (hooks.failWrites) {
          hooks.failedWrites++;
          return Promise.reject(new Error('Harness write failure'));
        }
        if (text) hooks.writes.push({ pageId: key, contentHTML: changes.contentHTML ?? '' });
        if (ink) hooks.inkWrites.push({ pageId: key, size: changes.ink?.size ?? 0 });
        if (objects) hooks.objectWrites.push({ pageId: key, images: changes.images?.length, shapes: changes.shapes?.length });
      }
      return (update as (key: string, changes: Partial<Page>) => Promise<number>).call(this, key, changes);
    };
    table.update = watched as never;
    return () => {
      table.update = update;
    };
  }, []);

  if (!ids || !notebook || !pages || pages.length < 3) return <div className="loading">Opening…</div>;

  const nextOf = (page: Page) => {
    const list = pagesRef.current ?? [];
    const next = list[list.findIndex((p) => p.id === page.id) + 1];
    return next ? { page: next, editor: liveEditorOf(next.id) } : null;
  };
  const handOver = (from: Page, html: string, blocks: number, moveCaret: boolean) => {
    const next = nextOf(from);
    if (!next) return;
    if (next.editor && !next.editor.isDestroyed) receiveOverflow(next.editor, html, blocks, moveCaret);
    else void saveInBackground(prependOverflowToPage(next.page.id, html));
  };
  const backAtStart = (page: Page, key: string) => {
    const hooks = window.pagesHarness;
    hooks?.backAtStart.push(`${page.pageNumber}:${key}`);
    const previous = pages[pages.findIndex((p) => p.id === page.id) - 1];
    if (hooks?.joins && key === 'Backspace' && previous && liveEditorOf(previous.id)) {
      window.dispatchEvent(new CustomEvent(JOIN_FROM_NEXT_EVENT, { detail: { pageId: previous.id } }));
    }
  };

  return (
    <main className="pages-harness" data-theme="classic" data-testid="pages-harness">
      <p>
        Save state: <span data-testid="save-state">{saveState}</span>
      </p>
      <div className="pages-harness-spread spread" style={zoom === 1 ? undefined : { transform: `scale(${zoom})` }}>
        {pages.slice(0, 2).map((page, index) => (
          <div key={page.id} className={`half ${index === 0 ? 'left' : 'right'}`}>
            {showStatic ? (
              <StaticPage key={page.id} page={page} side={index === 0 ? 'left' : 'right'} notebook={notebook} />
            ) : mounted[index] ? (
              <PageEditor
                key={`${generation}-${page.id}`}
                page={page}
                side={index === 0 ? 'left' : 'right'}
                facingPage={pages[1 - index]}
                notebook={notebook}
                onOverflow={handOver}
                getNext={nextOf}
                onBackAtStart={backAtStart}
                autoFocus={focus?.id === page.id}
                focusBlocks={focus?.blocks}
                focusEnd={focus?.end}
                focusBackspace={focus?.backspace}
                focusJoin={focus?.join}
                onAutoFocused={() => setFocus(null)}
              />
            ) : (
              <div className="pages-harness-gap" />
            )}
          </div>
        ))}
      </div>
      {bare !== null && <BareEditor html={bare} />}
      <button type="button" className="btn" data-testid="outside">
        Outside the pages
      </button>
    </main>
  );
}

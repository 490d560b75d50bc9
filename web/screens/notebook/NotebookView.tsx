import { useLiveQuery } from 'dexie-react-hooks';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { db } from '../../data/db';
import { clearUndoJournal, setPageOpener } from '../../undo/journal';
import { insertPage, loadPages } from '../../data/pages';
import type { Notebook, Page } from '../../data/types';
import { caretToPageEnd } from '../../editor/caretToPageEnd';
import { lineUnit } from '../../editor/geometry';
import { liveEditorOf } from '../../editor/liveEditors';
import type { UndoRedoKind } from '../../editor/menuBridge';
import { PageEditor } from '../../editor/PageEditor';
import { DEFAULT_LINE_UNIT, JOIN_FROM_NEXT_EVENT } from '../../editor/pagination/constants';
import { setSpreadSelection } from '../../editor/spreadSelection';
import { StaticPage } from '../../editor/StaticPage';
import { FormattingToolbar } from '../../editor/toolbar/FormattingToolbar';
import { runUndoRedo } from '../../editor/toolbar/runUndoRedo';
import { continueTypingHold, typeText } from '../../editor/typingHold';
import { useApp } from '../../platform/AppContext';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import {
  BOOK_HEIGHT,
  BOOK_WIDTH,
  LIST_CATCH_UP_STEPS,
  LIST_CATCH_UP_STEP_MS,
  MAX_SCALE,
  MIN_SCALE,
  OPENING_TEXT,
  STAGE_END_ROOM,
  STAGE_SIDE_ROOM,
  TURN_MS,
  TURN_WAIT_MS,
  UNDO_REQUEST_MERGE_MS,
} from './constants';
import { Flipper, type PageTurn } from './Flipper';
import { BottomBar, Corners, TopBar } from './NotebookBars';
import { NotebookDialogs } from './NotebookDialogs';
import { createOverflowQueue, spreadOfPage } from './overflowQueue';
import { pageOpener } from './pageOpener';
import { reflowStoredPages } from './reflowPages';
import type { FocusRequest } from './focusRequest';
import { useNotebookInput, type NotebookDialog } from './useNotebookInput';
import './notebook.css';

// Test builds expose the view to browser and host tests; release builds drop it.
const viewTestHook = __FOLIO_TEST_BUILD__ ? () => import('./viewTestHook') : null;
// The toolbar's benchmark types on the same page without the toolbar, in test builds only.
const withoutToolbar = __FOLIO_TEST_BUILD__ && new URLSearchParams(window.location.search).has('bench-no-toolbar');

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const spreadsOf = (n: number) => Math.max(1, Math.ceil(n / 2));

/** The open notebook: two pages side by side on the desk, turning like paper. */
export function NotebookView({ notebookId, onClose }: { notebookId: string; onClose: () => void }) {
  const app = useApp();
  const appRef = useRef(app);
  appRef.current = app;

  // Each live query keeps its last answer while it runs again.
  const liveNotebook = useLiveQuery(() => db.notebooks.get(notebookId), [notebookId]);
  const livePages = useLiveQuery(() => loadPages(notebookId), [notebookId]);
  const notebookRef = useRef<Notebook | undefined>(undefined);
  const pagesRef = useRef<Page[] | undefined>(undefined);
  if (liveNotebook) notebookRef.current = liveNotebook;
  if (livePages) pagesRef.current = livePages;
  const notebook = notebookRef.current;
  const pages = pagesRef.current;
  const ready = !!notebook && !!pages && pages.length >= 2;

  const [spread, setSpread] = useState(0);
  const spreadRef = useRef(0);
  const [turn, setTurn] = useState<PageTurn | null>(null);
  const turnRef = useRef<PageTurn | null>(null);
  const lockRef = useRef(false);
  const [scale, setScale] = useState(1);
  const [dialog, setDialog] = useState<NotebookDialog | null>(null);
  const [focus, setFocusState] = useState<FocusRequest | null>(null);
  const focusRef = useRef<FocusRequest | null>(null);
  // Pages the queue wrote, with the time of the write.
  const written = useRef(new Map<string, number>());
  const closed = useRef(false);
  const topUpRunning = useRef(false);
  const reduceMotionRef = useRef(app.reduceMotion);
  reduceMotionRef.current = app.reduceMotion;

  const setFocus = (request: FocusRequest | null) => {
    focusRef.current = request;
    setFocusState(request);
  };
  const showSpread = (k: number) => {
    spreadRef.current = k;
    setSpread(k);
  };
  const pageAfter = (page: Page, delta = 1) => pagesRef.current?.find((p) => p.pageNumber === page.pageNumber + delta);

  // The view's operations, made once; they read the view as it is now.
  const view = useMemo(() => {
    async function turnToSpread(t: number): Promise<boolean> {
      if (lockRef.current || !pagesRef.current || t === spreadRef.current || t < 0) return false;
      lockRef.current = true;
      window.dispatchEvent(new Event(NOTEBOOK_FLUSH_EVENT));
      appRef.current.setActiveEditor(null);
      appRef.current.setActivePageId(null);
      // The caret goes with the spread's editors; a control that turned the
      // page (Next, Previous, a page corner) keeps the focus.
      const focused = document.activeElement;
      if (focused instanceof HTMLElement && focused.closest('.spread')) focused.blur();
      // The spread's editors go: a selection on them would take the next key.
      setSpreadSelection(null);
      let target = t;
      try {
        // Counted as stored now: a page the queue just inserted counts.
        const spreads = Math.ceil((await db.pages.where('notebookId').equals(notebookId).count()) / 2);
        if (t >= spreads) {
          await insertPage(notebookId);
          await insertPage(notebookId);
          target = spreads;
        }
      } catch {
        lockRef.current = false;
        return false;
      }
      const dir = target > spreadRef.current ? 'next' : 'prev';
      await sleep(TURN_WAIT_MS);
      if (reduceMotionRef.current) {
        showSpread(target);
        lockRef.current = false;
        return true;
      }
      turnRef.current = { dir, to: target };
      setTurn(turnRef.current);
      setTimeout(() => {
        showSpread(target);
        turnRef.current = null;
        setTurn(null);
        lockRef.current = false;
      }, TURN_MS);
      return true;
    }

    // Counted as a save: an export or a closing window waits for the page it adds.
    const topUpEvenPages = () => appRef.current.trackSave(addEvenPages());

    async function addEvenPages() {
      if (topUpRunning.current) return;
      topUpRunning.current = true;
      try {
        const n = (await loadPages(notebookId)).length;
        for (let i = 0; i < (n === 0 ? 2 : n % 2); i++) await insertPage(notebookId);
      } catch {
        // the next change of the page list tries again
      } finally {
        topUpRunning.current = false;
      }
    }

    // No editor mounts on an older record of a page the queue wrote.
    async function listHolds(pageId: string, at: number) {
      written.current.set(pageId, at);
      for (let i = 0; i < LIST_CATCH_UP_STEPS; i++) {
        const page = pagesRef.current?.find((p) => p.id === pageId);
        if (page && page.updatedAt >= at) return;
        await sleep(LIST_CATCH_UP_STEP_MS);
      }
    }

    // Keys held for a page that is not live yet are never dropped: they wait
    // for the page of the focus request.
    function holdKeys(fromPageId: string) {
      const giveBack = (text: string) => {
        // A closed notebook has no page left to take them.
        if (closed.current) return;
        const request = focusRef.current;
        const editor = request && liveEditorOf(request.id);
        if (editor) typeText(editor, text);
        else continueTypingHold(fromPageId, giveBack, text);
      };
      continueTypingHold(fromPageId, giveBack);
    }

    const queue = createOverflowQueue({
      notebookId,
      paper: () => notebookRef.current ?? null,
      liveEditor: liveEditorOf,
      closed: () => closed.current,
      reduceMotion: () => reduceMotionRef.current,
      requestFocus: (id, blocks, at) => setFocus({ id, blocks, at }),
      holdKeys,
      listHolds,
      turnToSpread,
      topUpEvenPages: () => void topUpEvenPages(),
      track: (promise) => appRef.current.trackSave(promise),
    });
    return { turnToSpread, topUpEvenPages, queue };
  }, [notebookId]);

  const turnBy = useCallback((delta: 1 | -1) => void view.turnToSpread(spreadRef.current + delta), [view]);

  // Undo and redo requests: the keys and the Edit menu report one keystroke twice.
  const lastUndoRequest = useRef<{ kind: UndoRedoKind | null; at: number }>({ kind: null, at: 0 });
  const requestUndoRedo = useCallback((kind: UndoRedoKind) => {
    const now = Date.now();
    const last = lastUndoRequest.current;
    if (last.kind === kind && now - last.at < UNDO_REQUEST_MERGE_MS) return;
    lastUndoRequest.current = { kind, at: now };
    void appRef.current.saveInBackground(runUndoRedo(kind));
  }, []);

  const stageHandlers = useNotebookInput({
    dialog,
    setDialog,
    spread,
    turnBy,
    requestUndoRedo,
    penOn: app.pen.tool !== 'off',
  });

  // The page opener lives with the view; its closing forgets every step.
  useEffect(() => {
    closed.current = false;
    setPageOpener(
      pageOpener({
        pages: () => pagesRef.current,
        current: () => spreadRef.current,
        locked: () => lockRef.current,
        turnToSpread: view.turnToSpread,
      }),
    );
    return () => {
      closed.current = true;
      setPageOpener(null);
      // After the page editors' own clean-up, which keeps their histories.
      queueMicrotask(clearUndoJournal);
      view.queue.resume();
    };
  }, [view]);

  // Every notebook shown has a whole number of spreads.
  useEffect(() => {
    if (!livePages || view.queue.running()) return;
    if (livePages.length === 0 || livePages.length % 2 === 1) void view.topUpEvenPages();
  }, [livePages, view]);

  // The opening spread, then the spread last shown remembered in the record.
  const shownSpread = useRef<number | null>(null);
  useEffect(() => {
    if (!ready || shownSpread.current !== null) return;
    const k0 = Math.floor(((notebook.lastPage ?? 1) - 1) / 2);
    const k = k0 > 0 && k0 < Math.ceil(pages.length / 2) ? k0 : 0;
    shownSpread.current = k;
    showSpread(k);
    // The caret starts on the left page of the opening spread, unless the
    // focus is somewhere already.
    const active = document.activeElement;
    if (!active || active === document.body) setFocus({ id: pages[2 * k].id, blocks: 1 });
  }, [ready, notebook, pages]);
  useEffect(() => {
    if (shownSpread.current === null || shownSpread.current === spread) return;
    shownSpread.current = spread;
    const first = pagesRef.current?.[2 * spread];
    if (first && notebookRef.current?.lastPage !== first.pageNumber) {
      void appRef.current.saveInBackground(db.notebooks.update(notebookId, { lastPage: first.pageNumber }));
    }
  }, [spread, notebookId]);

  // New paper lays the whole notebook out again: the pages shown through
  // their editors, the others from their records, in turn with the queue.
  const lineSpacing = liveNotebook?.lineSpacing;
  const margins = liveNotebook?.marginInset;
  const notebookLoaded = !!liveNotebook;
  const paperShown = useRef<string | null>(null);
  useEffect(() => {
    if (!notebookLoaded) return;
    const paper = `${lineSpacing ?? ''}|${margins ?? ''}`;
    const before = paperShown.current;
    paperShown.current = paper;
    if (before === null || before === paper) return;
    // After the editors of the spread have had their frame with the new paper.
    const listCaughtUp = async (pageId: string) => {
      const at = (await db.pages.get(pageId))?.updatedAt ?? 0;
      for (let i = 0; i < LIST_CATCH_UP_STEPS; i++) {
        if ((pagesRef.current?.find((p) => p.id === pageId)?.updatedAt ?? 0) >= at) return;
        await sleep(LIST_CATCH_UP_STEP_MS);
      }
    };
    requestAnimationFrame(() =>
      view.queue.task(() =>
        reflowStoredPages({ notebookId, paper: () => notebookRef.current ?? null, liveEditor: liveEditorOf, listCaughtUp }),
      ),
    );
  }, [notebookLoaded, lineSpacing, margins, notebookId, view]);

  // The book scales with the stage.
  const stage = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = stage.current;
    if (!ready || !element) return;
    const measure = () => {
      const { width, height } = element.getBoundingClientRect();
      const fit = Math.min((width - STAGE_SIDE_ROOM) / BOOK_WIDTH, (height - STAGE_END_ROOM) / BOOK_HEIGHT, MAX_SCALE);
      setScale(Math.max(MIN_SCALE, fit));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ready]);

  useEffect(() => {
    if (!viewTestHook) return;
    let active = true;
    let remove = () => undefined as void;
    void viewTestHook().then((m) => {
      if (!active) return;
      remove = m.exposeNotebookView({
        notebookId,
        pages: () => pagesRef.current ?? [],
        editor: liveEditorOf,
        spread: () => spreadRef.current,
        turning: () => lockRef.current,
        focusRequest: () => focusRef.current,
        queueSize: () => view.queue.size(),
        queueRunning: () => view.queue.running(),
        turnToSpread: view.turnToSpread,
        queueOverflow: (fromPageId, html, blocks, moveCaret = true) => {
          const fromPage = pagesRef.current?.find((p) => p.id === fromPageId);
          if (fromPage) view.queue.push({ fromPage, html, blocks, moveCaret });
        },
      });
    });
    return () => {
      active = false;
      remove();
    };
  }, [view, notebookId]);

  if (!ready) return <div className="loading">{OPENING_TEXT}</div>;

  // --- the text flow between the pages ---

  const onOverflow = (fromPage: Page, html: string, blocks: number, moveCaret: boolean) => {
    const next = pageAfter(fromPage);
    const editor = next && liveEditorOf(next.id);
    if (editor && !turnRef.current) view.queue.handOver({ fromPage, html, blocks, moveCaret }, editor);
    else view.queue.push({ fromPage, html, blocks, moveCaret });
  };
  const getNext = (page: Page) => {
    const next = pageAfter(page);
    return next ? { page: next, editor: liveEditorOf(next.id) } : null;
  };
  const onBackAtStart = (page: Page, key: string) => {
    const previous = pageAfter(page, -1);
    if (!previous || turnRef.current) return;
    const editor = liveEditorOf(previous.id);
    if (editor) {
      if (key === 'Backspace') {
        window.dispatchEvent(new CustomEvent(JOIN_FROM_NEXT_EVENT, { detail: { pageId: previous.id } }));
      } else {
        caretToPageEnd(editor, notebookRef.current ? lineUnit(notebookRef.current) : DEFAULT_LINE_UNIT, false);
      }
      return;
    }
    setFocus({ id: previous.id, blocks: 1, end: true, backspace: false, join: key === 'Backspace' });
    void view.turnToSpread(spreadOfPage(previous.pageNumber));
  };

  const at = (k: number) => ({ left: pages[2 * k] as Page | undefined, right: pages[2 * k + 1] as Page | undefined });
  const shown = at(spread);
  const editorFor = (page: Page | undefined, side: 'left' | 'right', facingPage: Page | undefined) => {
    if (!page || (written.current.get(page.id) ?? 0) > page.updatedAt) return null;
    return (
      <PageEditor
        key={page.id}
        page={page}
        facingPage={facingPage}
        side={side}
        notebook={notebook}
        onOverflow={onOverflow}
        getNext={getNext}
        onBackAtStart={onBackAtStart}
        autoFocus={focus?.id === page.id}
        focusBlocks={focus?.blocks}
        focusAt={focus?.at}
        focusEnd={focus?.end}
        focusBackspace={focus?.backspace}
        focusJoin={focus?.join}
        onAutoFocused={() => setFocus(null)}
      />
    );
  };
  const still = (page: Page | undefined, side: 'left' | 'right') =>
    page && <StaticPage key={page.id} page={page} side={side} notebook={notebook} />;

  let left;
  let right;
  let flipper = null;
  if (turn) {
    const target = at(turn.to);
    left = still(turn.dir === 'prev' ? target.left : shown.left, 'left');
    right = still(turn.dir === 'next' ? target.right : shown.right, 'right');
    flipper =
      turn.dir === 'next' ? (
        <Flipper dir="next" front={shown.right} back={target.left} notebook={notebook} />
      ) : (
        <Flipper dir="prev" front={shown.left} back={target.right} notebook={notebook} />
      );
  } else {
    left = editorFor(shown.left, 'left', shown.right);
    right = editorFor(shown.right, 'right', shown.left);
  }

  const spreads = spreadsOf(pages.length);
  const activePage = pages.find((p) => p.id === app.activePageId);
  const currentPage = activePage?.pageNumber ?? shown.left?.pageNumber ?? 1;
  const goToPage = (p: number) => void view.turnToSpread(Math.floor((p - 1) / 2));

  return (
    <main className="notebook-stage" data-theme={notebook.theme} data-testid="notebook-screen" data-notebook-id={notebookId}>
      <TopBar
        notebook={notebook}
        saveState={app.saveState}
        onClose={onClose}
        onMenu={() => setDialog('menu')}
        toolbar={withoutToolbar ? null : <FormattingToolbar pages={pages} fallbackPage={shown.left} />}
      />
      <div className="spread-stage" ref={stage} {...stageHandlers}>
        <div className="spread-box" style={{ width: BOOK_WIDTH * scale, height: BOOK_HEIGHT * scale }}>
          <div className={`book${turn ? ' turning' : ''}`} style={{ transform: `scale(${scale})` }}>
            <div className="book-edge" />
            <div className="spread">
              <div className="half left">{left}</div>
              <div className="half right">{right}</div>
              <div className="spine" />
              {flipper}
            </div>
            <Corners spread={spread} onTurn={turnBy} />
          </div>
        </div>
      </div>
      <BottomBar
        spread={spread}
        spreads={spreads}
        total={pages.length}
        left={shown.left?.pageNumber}
        right={shown.right?.pageNumber}
        onTurn={turnBy}
        onOpen={setDialog}
      />
      <NotebookDialogs
        dialog={dialog}
        notebook={notebook}
        pages={pages}
        currentPage={currentPage}
        onGo={goToPage}
        onClose={() => setDialog(null)}
        onCloseNotebook={onClose}
      />
    </main>
  );
}

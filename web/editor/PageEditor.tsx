import type { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { EditorContent, useEditor } from '@tiptap/react';
import { useEffect, useRef, useState } from 'react';
import { adoptPageText, attachPageEditor, detachPageEditor, trackEditorHistory } from '../undo/journal';
import { metaVisibility, setBookmarked, updatePage } from '../data/pages';
import { updatePageMeta } from '../undo/pageEdits';
import { readPageText, replacePageText, storedPageAt } from '../data/pageText';
import type { Notebook, Page, PageMetaChanges } from '../data/types';
import { useApp } from '../platform/AppContext';
import { NOTEBOOK_FLUSH_EVENT } from '../platform/constants';
import { openExternalUrl } from '../platform/externalLinks';
import { caretToPageEnd } from './caretToPageEnd';
import { BOOKMARK_OFF_TITLE, BOOKMARK_ON_TITLE, bookmarkLabel } from './constants';
import { MAX_INLINE_WIDTH } from '../document/constants';
import { META_RESTORED_EVENT } from '../undo/constants';
import type { PageImageFix } from '../document/extensions/pageImage';
import { KeptSelection } from './extensions/keptSelection';
import { SpreadSelection } from './extensions/spreadSelection';
import { lineUnit, marginInset, pageBodyGeometry, pageStyle } from './geometry';
import { registerLiveEditor } from './liveEditors';
import { InkLayer } from './ink/InkLayer';
import { ImageLayer } from './objects/ImageLayer';
import { ShapeLayer } from './objects/ShapeLayer';
import { pageExtensions } from './pageExtensions';
import { fixPictureOnPage } from './pictures/fixPictureOnPage';
import { DateRow, parseTags, resetScroll, TagsRow, TitleRow } from './PageDetails';
import { PageTextSaver } from './pageTextSaver';
import { JOIN_AFTER_FOCUS_MS } from './pagination/constants';
import { joinFromNext, type PageFlow } from './pagination/flow';
import { relayOutPage, usePageFlow } from './pagination/usePageFlow';
import { PaperLines } from './PaperLines';
import { captureHeldKey, captureHeldText, placeCaret, releaseTypingHold, typeText } from './typingHold';
import { applyTypingStyle, rememberTypingStyle } from './typingStyle';
import { useWrapTop } from './useWrapTop';
import { WrapFloats } from './WrapFloats';
import './page.css';

/** The notebook view's side of a page editor. */
export interface PageEditorProps {
  /** The page record, refreshed by the view's live query. */
  page: Page;
  side: 'left' | 'right';
  /**
   * The other page of the spread, where objects may be dropped; absent when
   * there is none.
   */
  facingPage?: Page;
  notebook: Notebook;
  /** Text cut off the end of this page, for the start of the page after it. */
  onOverflow?: (fromPage: Page, html: string, blocks: number, moveCaret: boolean) => void;
  /** The page after this one and its live editor, for pull-back and join. */
  getNext?: (page: Page) => { page: Page; editor: Editor | null } | null;
  /** Backspace, ArrowLeft or ArrowUp at the very start of the page. */
  onBackAtStart?: (page: Page, key: string) => void;
  /** This page shall take the caret. */
  autoFocus?: boolean;
  /** The caret lands after this many top-level blocks (1 when absent). */
  focusBlocks?: number;
  /**
   * The caret lands at this position instead: right after text that moved
   * here, which may have joined the rest of a paragraph it was cut from.
   */
  focusAt?: number;
  /**
   * The caret goes to the end of the page instead; then Backspace, or a
   * join of the page after it, when asked.
   */
  focusEnd?: boolean;
  focusBackspace?: boolean;
  focusJoin?: boolean;
  /** Called once a focus request is carried out. */
  onAutoFocused?: () => void;
}

interface MetaRestoredDetail {
  pageId: string;
  snap: { title: string; date: string; tags: string[] };
}

/**
 * Stored text is read with its white space as typed: the default parse
 * would fold runs of spaces and drop a paragraph's last space on every load.
 */
const PARSE_OPTIONS = { preserveWhitespace: true } as const;

const PAGE_START_KEYS = new Set(['Backspace', 'ArrowLeft', 'ArrowUp']);
const hasModifier = (e: KeyboardEvent) => e.ctrlKey || e.altKey || e.shiftKey || e.metaKey;

/**
 * Ctrl/Meta-click opens a link of the text; only web, mail and phone
 * addresses ever leave the app. A plain click just places the caret.
 */
function openLinkOnModifiedClick(event: MouseEvent): boolean {
  if (!(event.ctrlKey || event.metaKey)) return false;
  const link = (event.target as Element | null)?.closest?.('a[href]');
  if (!link) return false;
  event.preventDefault();
  void openExternalUrl(link.getAttribute('href') ?? '');
  return true;
}

/**
 * One page of the open notebook as the user writes on it: its text editor,
 * the date, title and tags rows, the page number and bookmark ribbon, on
 * ruled paper. It saves its own text.
 */
export function PageEditor(props: PageEditorProps) {
  const { page, side, notebook, autoFocus } = props;
  const app = useApp();
  const { saveInBackground, setActivePageId, activePageId, pen, typingStyle } = app;
  // Callbacks given in a later render are the ones used.
  const latest = useRef(props);
  latest.current = props;
  const appRef = useRef(app);
  appRef.current = app;

  const unit = lineUnit(notebook);
  const unitRef = useRef(unit);
  unitRef.current = unit;
  const column = useRef<HTMLDivElement>(null);
  const wrapTop = useWrapTop(pageBodyGeometry(unit).top, column);

  const [title, setTitle] = useState(page.title);
  const [date, setDate] = useState(page.date);
  const [tags, setTags] = useState(page.tags.join(', '));
  const saver = useRef<PageTextSaver | null>(null);
  const pageId = page.id;
  const flow = useRef<PageFlow<Page>>(null!);
  flow.current = {
    page,
    onOverflow: (...args) => latest.current.onOverflow?.(...args),
    getNext: (p) => latest.current.getNext?.(p) ?? null,
    writePageText: (id, expected, html, along) => appRef.current.trackSave(replacePageText(id, expected, html, along)),
    holdsStored: async () => {
      const at = await storedPageAt(pageId);
      return at !== null && !!saver.current?.holds(at);
    },
  };

  const handleKeyDown = (view: EditorView, event: KeyboardEvent): boolean => {
    if (captureHeldKey(pageId, event, 'before')) return true;
    const { onBackAtStart } = latest.current;
    if (onBackAtStart && PAGE_START_KEYS.has(event.key) && !hasModifier(event) && !event.isComposing) {
      const { selection, doc } = view.state;
      if (selection.empty && selection.from === Selection.atStart(doc).from) {
        event.preventDefault();
        onBackAtStart(latest.current.page, event.key);
        return true;
      }
    }
    return captureHeldKey(pageId, event, 'after');
  };

  // Pictures being fixed on the page: their placed copy is stored before
  // the text changes, so the record's text meanwhile is older than the
  // editor's and must not be taken in.
  const fixing = useRef(0);
  const editorRef = useRef<Editor | null>(null);
  const fixPicture = (fix: PageImageFix) => {
    const live = editorRef.current;
    if (!live) return;
    fixing.current++;
    void appRef.current
      .saveInBackground(
        fixPictureOnPage(fix, {
          pageId,
          editor: live,
          flushText: () => saver.current?.flush(),
          track: appRef.current.trackSave,
        }),
      )
      .finally(() => fixing.current--);
  };

  const editor = useEditor(
    {
      extensions: [
        ...pageExtensions({ unit: () => unitRef.current, maxWidth: MAX_INLINE_WIDTH, onFix: fixPicture }),
        SpreadSelection,
        KeptSelection,
      ],
      content: page.contentHTML,
      parseOptions: PARSE_OPTIONS,
      editorProps: {
        attributes: () => ({ 'aria-label': `Page ${latest.current.page.pageNumber} text`, spellcheck: 'true' }),
        handleKeyDown,
        handleTextInput: (_view, _from, _to, text) => captureHeldText(pageId, text),
        handleDOMEvents: {
          click: (_view, event) => openLinkOnModifiedClick(event),
          // Typed text is caught before it reaches the page; the text-input
          // hook alone misses the first letter of an empty line.
          beforeinput: (_view, event) => {
            const input = event as InputEvent;
            if (input.inputType !== 'insertText' || !input.data || !captureHeldText(pageId, input.data)) return false;
            input.preventDefault();
            return true;
          },
        },
      },
      onUpdate: ({ editor: e }) => {
        trackEditorHistory(pageId, e);
        saver.current?.changed();
      },
      onSelectionUpdate: ({ editor: e }) => rememberTypingStyle(e, typingStyle),
      onFocus: ({ editor: e }) => {
        appRef.current.setActiveEditor(e);
        appRef.current.setActivePageId(pageId);
        applyTypingStyle(e, typingStyle.current);
      },
    },
    [pageId],
  );

  editorRef.current = editor;

  // The editor's life: its saver, the flush and restore events, and the
  // closing write before the editor is destroyed.
  useEffect(() => {
    if (!editor) return;
    const textSaver = new PageTextSaver({
      pageId,
      base: latest.current.page.contentHTML,
      baseAt: latest.current.page.updatedAt,
      write: (html) => updatePage(pageId, { contentHTML: html }),
      writeIfUnchanged: (expected, html) => replacePageText(pageId, expected, html),
      read: () => readPageText(pageId),
      track: (promise) => appRef.current.trackSave(promise),
      html: () => (editor.isDestroyed ? null : editor.getHTML()),
    });
    saver.current = textSaver;
    const unregister = registerLiveEditor(pageId, editor);
    attachPageEditor(pageId, editor);
    const flush = () => textSaver.flush();
    const metaRestored = (event: Event) => {
      const { pageId: id, snap } = (event as CustomEvent<MetaRestoredDetail>).detail ?? {};
      if (id !== pageId || !snap) return;
      setTitle(snap.title);
      setDate(snap.date);
      setTags(snap.tags.join(', '));
    };
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, flush);
    window.addEventListener(META_RESTORED_EVENT, metaRestored);
    return () => {
      window.removeEventListener(NOTEBOOK_FLUSH_EVENT, flush);
      window.removeEventListener(META_RESTORED_EVENT, metaRestored);
      textSaver.dispose();
      saver.current = null;
      // The journal keeps the history until the page's next editor.
      detachPageEditor(pageId, editor);
      unregister();
    };
  }, [editor, pageId]);

  // A record changed elsewhere is taken in only while this editor is idle:
  // nothing pending and no keyboard focus. Otherwise the next change of the
  // record is judged again.
  useEffect(() => {
    const textSaver = saver.current;
    if (!editor || editor.isDestroyed || !textSaver?.takesIn(page.updatedAt)) return;
    if (fixing.current > 0 || editor.view.hasFocus()) return;
    // One step of the undo journal, or the flow's own step when it moved the
    // text into the record: never an editor event that no step stands for.
    const changed = page.contentHTML !== editor.getHTML();
    if (changed) adoptPageText(pageId, editor, page.contentHTML);
    textSaver.adopted(page.contentHTML, page.updatedAt);
    // Text taken in may no longer fit, or leave room.
    if (changed) void relayOutPage(editor);
  }, [editor, page.contentHTML, page.updatedAt, pageId]);

  // What sizes the text column: the paper, the rows shown above and below
  // it, and the title, whose row grows with its text.
  const layout = [unit, marginInset(notebook), metaVisibility.date(page), metaVisibility.title(page), metaVisibility.tags(page), title].join('|');
  usePageFlow(editor, flow, layout);

  // The label names the page number, which changes when pages are inserted.
  useEffect(() => {
    if (editor && !editor.isDestroyed) editor.view.updateState(editor.view.state);
  }, [editor, page.pageNumber]);

  useEffect(() => {
    if (!autoFocus || !editor || editor.isDestroyed) return;
    const { focusBlocks, focusAt, focusEnd, focusBackspace, focusJoin } = latest.current;
    if (focusEnd && focusJoin) {
      setTimeout(() => {
        if (!editor.isDestroyed) joinFromNext(editor, flow.current);
      }, JOIN_AFTER_FOCUS_MS);
    } else if (focusEnd) {
      caretToPageEnd(editor, unitRef.current, !!focusBackspace);
    } else if (focusAt !== undefined) {
      placeCaret(editor, focusAt);
    } else {
      const { doc } = editor.state;
      const n = Math.max(1, Math.min(focusBlocks ?? 1, doc.childCount));
      let size = 0;
      for (let i = 0; i < n; i++) size += doc.child(i).nodeSize;
      placeCaret(editor, Math.max(1, size - 1));
    }
    applyTypingStyle(editor, typingStyle.current);
    const held = releaseTypingHold();
    if (held) typeText(editor, held);
    latest.current.onAutoFocused?.();
  }, [autoFocus, editor, typingStyle]);

  const showDate = metaVisibility.date(page);
  const showTitle = metaVisibility.title(page);
  const showTags = metaVisibility.tags(page);

  // A row hidden (from the toolbar) with nothing stored drops its typed text.
  useEffect(() => {
    if (!showDate && page.date === '') setDate('');
    if (!showTitle && page.title === '') setTitle('');
    if (!showTags && page.tags.length === 0) setTags('');
    // Judged only when a row's visibility changes.
  }, [showDate, showTitle, showTags]);

  // Typing passes `coalesce`: a quick run of keys in one row is one undo step.
  const writeMeta = (changes: PageMetaChanges, coalesce: boolean) => {
    void saveInBackground(updatePageMeta(pageId, changes, coalesce));
  };

  const penOn = pen.tool !== 'off';
  const bodyClass = `page-body${penOn ? ' pen-on' : ''}${showTags ? ' has-tags' : ''}`;

  return (
    <div
      className={`page ${side}${activePageId === pageId ? ' active' : ''}`}
      data-page-id={pageId}
      style={pageStyle(notebook)}
      onPointerDown={() => setActivePageId(pageId)}
    >
      <PaperLines unit={unit} show={notebook.showRuledLines ?? true} />
      <div className={bodyClass} onScroll={resetScroll}>
        {showDate && (
          <DateRow
            date={date}
            onChange={(d) => {
              setDate(d);
              writeMeta({ date: d }, true);
            }}
            onRemove={() => {
              setDate('');
              writeMeta({ showDate: false, date: '' }, false);
            }}
          />
        )}
        {showTitle && (
          <TitleRow
            title={title}
            unit={unit}
            onChange={(t) => {
              setTitle(t);
              writeMeta({ title: t }, true);
            }}
            onRemove={() => {
              setTitle('');
              writeMeta({ showTitle: false, title: '' }, false);
            }}
          />
        )}
        <div className="editor-wrap" ref={column} onScroll={resetScroll}>
          <WrapFloats shapes={page.shapes ?? []} wrapTop={wrapTop} />
          <EditorContent editor={editor} className="tiptap-content" />
        </div>
      </div>
      <ShapeLayer page={page} facingPage={props.facingPage} interactive={!penOn} />
      <ImageLayer page={page} facingPage={props.facingPage} interactive={!penOn} />
      {/* After the placed objects: the tags stay above them, under the ink. */}
      {showTags && (
        <TagsRow
          tags={tags}
          onChange={(text) => {
            setTags(text);
            writeMeta({ tags: parseTags(text) }, true);
          }}
          onRemove={() => {
            setTags('');
            writeMeta({ showTags: false, tags: [] }, false);
          }}
        />
      )}
      <InkLayer key={pageId} page={page} />
      <div className="page-number">{page.pageNumber}</div>
      <button
        type="button"
        className={`ribbon-btn${page.bookmarked ? ' on' : ''}`}
        title={page.bookmarked ? BOOKMARK_ON_TITLE : BOOKMARK_OFF_TITLE}
        aria-label={bookmarkLabel(page.pageNumber)}
        aria-pressed={page.bookmarked}
        onClick={() => {
          void saveInBackground(setBookmarked(pageId, !page.bookmarked));
        }}
      />
      <div className="page-shade" />
    </div>
  );
}

import type { Editor } from '@tiptap/core';
import { startTransition, useCallback, useEffect, useReducer, useRef, useState, type MouseEvent } from 'react';
import { canUndoRedo, undoLatestOfKind } from '../../undo/journal';
import { metaVisibility } from '../../data/pages';
import { updatePageMeta } from '../../undo/pageEdits';
import type { Page, PageMetaChanges, ShapeKind } from '../../data/types';
import { useUndoJournal } from '../../undo/useUndoJournal';
import { useApp } from '../../platform/AppContext';
import { keepSelectionShown } from '../extensions/keptSelection';
import { getSpreadSelection } from '../spreadSelection';
import { DEFAULT_FONT_SIZE, DEFAULT_TEXT_COLOR, FONT_CHOICES, FONT_GROUPS, FONT_SIZES } from './catalogues';
import { ColorPopover } from './ColorPopover';
import { hexToRgb, type Rgb } from './colour';
import {
  ALIGNMENTS,
  alignTitle,
  BULLET_LIST,
  EMOJI_FIRST_CATEGORY,
  NUMBERED_LIST,
  NUMBERED_LIST_LABEL,
  PICTURE_ERROR,
  PICTURE_TYPES,
  T,
  TABLE_DEFAULT_SIZE,
  TABLE_GROUP_LABEL,
  TABLE_EDITS,
  TEXT_STYLES,
  TOOLBAR_LABEL,
} from './constants';
import { EmojiPopover } from './EmojiPopover';
import { HighlightPopover } from './HighlightPopover';
import { BinIcon, CalendarIcon, HighlighterIcon, NoteIcon, PictureIcon } from './icons';
import { InkControls } from './InkControls';
import { LinkPopover } from './LinkPopover';
import { addPicture, addShape, addStickyNote } from './objectActions';
import { PageInfoPopover, type PageSwitches } from './PageInfoPopover';
import { linkFromFields, tableSize } from './placement';
import { PopoverButton } from './PopoverButton';
import { runUndoRedo } from './runUndoRedo';
import { ShapePopover } from './ShapePopover';
import { TablePopover } from './TablePopover';
import { ToolButton } from './ToolButton';
import { toolbarChain } from './toolbarChain';
import { useHighlighter } from './useHighlighter';
import './toolbar.css';

type PopoverName = 'color' | 'highlight' | 'info' | 'link' | 'table' | 'shape' | 'emoji';

const FIELD_TAGS = new Set(['SELECT', 'INPUT', 'TEXTAREA']);

// The menus' options never change: made once, so a render per keystroke
// compares them by identity alone.
const STYLE_OPTIONS = TEXT_STYLES.map((style) => (
  <option key={style.value} value={style.value}>
    {style.text}
  </option>
));
const FONT_OPTIONS = FONT_GROUPS.map((group) => (
  <optgroup key={group.id} label={group.label}>
    {FONT_CHOICES.filter((f) => f.group === group.id).map((f) => (
      <option key={f.value} value={f.value} style={{ fontFamily: f.value }}>
        {f.label}
      </option>
    ))}
  </optgroup>
));
const SIZE_OPTIONS = FONT_SIZES.map((size) => (
  <option key={size} value={size}>
    {parseInt(size, 10)}
  </option>
));

function pageSwitches(page: Page | undefined): PageSwitches {
  if (!page) return { date: false, title: false, tags: false };
  return { date: metaVisibility.date(page), title: metaVisibility.title(page), tags: metaVisibility.tags(page) };
}

function headingValue(editor: Editor | null): string {
  for (const level of [1, 2, 3]) if (editor?.isActive('heading', { level })) return String(level);
  return 'p';
}

/**
 * The row of controls in the notebook's top bar: text formatting for the
 * focused page (or the selection across the spread) and new objects for
 * the current page.
 */
export function FormattingToolbar({ pages, fallbackPage }: { pages: Page[]; fallbackPage: Page | undefined }) {
  const app = useApp();
  const { activeEditor, activePageId, pen, setPen, requestInkClear, trackSave, saveInBackground, typingStyle } = app;
  useUndoJournal();
  const [, rerender] = useReducer((n: number) => n + 1, 0);

  const [popover, setPopover] = useState<PopoverName | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const [emojiCategory, setEmojiCategory] = useState(EMOJI_FIRST_CATEGORY);
  const [emojiSearch, setEmojiSearch] = useState('');
  const [linkText, setLinkText] = useState('');
  const [linkUrl, setLinkUrl] = useState('');
  const [tableRows, setTableRows] = useState(String(TABLE_DEFAULT_SIZE));
  const [tableColumns, setTableColumns] = useState(String(TABLE_DEFAULT_SIZE));
  const [showCustom, setShowCustom] = useState(false);
  const [custom, setCustom] = useState<Rgb>([42, 42, 42]);
  const [pictureError, setPictureError] = useState('');
  const fileInput = useRef<HTMLInputElement>(null);

  const editor = activeEditor && !activeEditor.isDestroyed ? activeEditor : null;
  const page = pages.find((p) => p.id === activePageId) ?? fallbackPage;
  const inTable = !!editor?.isActive('table');
  const textStyle = editor?.getAttributes('textStyle') ?? {};
  const currentColor: string = textStyle.color || DEFAULT_TEXT_COLOR;
  const noEditor = !editor;

  // The pressed states follow the selection, at a lower priority than the
  // keystroke's own paint.
  useEffect(() => {
    if (!editor) return;
    const follow = () => startTransition(rerender);
    editor.on('transaction', follow);
    return () => {
      editor.off('transaction', follow);
    };
  }, [editor]);

  // A popover's field takes the focus from the page: the page keeps its
  // selection painted until the popover closes.
  useEffect(() => {
    if (!editor || !popover) return;
    keepSelectionShown(editor, true);
    return () => keepSelectionShown(editor, false);
  }, [editor, popover]);

  const close = () => setPopover(null);
  const toggle = (name: PopoverName) => setPopover((open) => (open === name ? null : name));

  useEffect(() => {
    if (!popover) return;
    const onPress = (event: globalThis.MouseEvent) => {
      const target = event.target as Element | null;
      if (!target?.closest?.('.pop-wrap')) setPopover(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // A focus inside the popover would fall to the page body when it goes:
      // it goes back to the button that opened the popover.
      const open = document.querySelector('.pop-wrap .tb-pop');
      if (open && (open.contains(document.activeElement) || document.activeElement === document.body)) {
        open.closest('.pop-wrap')?.querySelector<HTMLElement>(':scope > button')?.focus();
      }
      setPopover(null);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [popover]);

  const disarm = useCallback(() => setArmed(null), []);
  useHighlighter(armed, disarm);

  // A press on a button keeps the page's focus and selection.
  const keepFocus = (event: MouseEvent) => {
    if (!FIELD_TAGS.has((event.target as HTMLElement).tagName)) event.preventDefault();
  };

  const chain = () => toolbarChain(editor);

  const applyColor = (color: string) => {
    typingStyle.current.color = color;
    chain()?.setColor(color).run();
    close();
  };
  const clearColor = () => {
    delete typingStyle.current.color;
    chain()?.unsetColor().run();
    close();
  };
  const pickHighlight = (color: string) => {
    setArmed(color);
    close();
    if (editor && (getSpreadSelection() || !editor.state.selection.empty)) chain()?.setHighlight(color).run();
  };

  const openLink = () => {
    if (!editor) return;
    if (editor.isActive('link')) {
      editor.chain().extendMarkRange('link').run();
      setLinkUrl(editor.getAttributes('link').href ?? '');
    } else {
      setLinkUrl('');
    }
    const { from, to } = editor.state.selection;
    setLinkText(editor.state.doc.textBetween(from, to, ' '));
    toggle('link');
  };
  const applyLink = () => {
    const link = linkFromFields(linkText, linkUrl);
    if (!link || !editor) return;
    editor
      .chain()
      .focus()
      .extendMarkRange('link')
      .insertContent({ type: 'text', text: link.text, marks: [{ type: 'link', attrs: { href: link.href } }] })
      .unsetMark('link')
      .run();
    close();
  };
  const removeLink = () => {
    editor?.chain().focus().extendMarkRange('link').unsetLink().run();
    close();
  };

  const insertTable = () => {
    chain()?.insertTable({ ...tableSize(tableRows, tableColumns), withHeaderRow: true }).run();
    close();
  };

  const changeDetails = (changes: PageMetaChanges) => {
    if (page) void saveInBackground(updatePageMeta(page.id, changes));
  };

  const choosePicture = async (file: File) => {
    setPictureError('');
    if (!page) return;
    try {
      await trackSave(addPicture(page.id, file, editor));
    } catch {
      setPictureError(PICTURE_ERROR);
    }
  };
  const pickShape = (kind: ShapeKind) => {
    if (page) void saveInBackground(addShape(page.id, kind));
    close();
  };
  const addNote = () => {
    if (page) void saveInBackground(addStickyNote(page.id));
    close();
  };

  const switches = pageSwitches(page);
  const fontValue: string = textStyle.fontFamily || FONT_CHOICES[0].value;
  const sizeValue: string = textStyle.fontSize || DEFAULT_FONT_SIZE;

  return (
    <div className="formatting-toolbar" role="toolbar" aria-label={TOOLBAR_LABEL} onMouseDown={keepFocus}>
      <div className="tb-group">
        <ToolButton title={T.bold.title} label={T.bold.label} on={!!editor?.isActive('bold')} disabled={noEditor} onClick={() => chain()?.toggleBold().run()}>
          <b>{T.bold.text}</b>
        </ToolButton>
        <ToolButton title={T.italic.title} label={T.italic.label} on={!!editor?.isActive('italic')} disabled={noEditor} onClick={() => chain()?.toggleItalic().run()}>
          <i>{T.italic.text}</i>
        </ToolButton>
        <ToolButton title={T.underline.title} label={T.underline.label} on={!!editor?.isActive('underline')} disabled={noEditor} onClick={() => chain()?.toggleUnderline().run()}>
          <u>{T.underline.text}</u>
        </ToolButton>
      </div>

      <div className="tb-group">
        <select
          className="tb-select"
          title={T.textStyle.title}
          aria-label={T.textStyle.title}
          disabled={noEditor}
          value={headingValue(editor)}
          onChange={(event) => {
            const level = Number(event.target.value);
            if (level) chain()?.setHeading({ level: level as 1 | 2 | 3 }).run();
            else chain()?.setParagraph().run();
          }}
        >
          {STYLE_OPTIONS}
        </select>
        <select
          className="tb-select"
          title={T.font.title}
          aria-label={T.font.title}
          disabled={noEditor}
          value={fontValue}
          onChange={(event) => {
            typingStyle.current.fontFamily = event.target.value;
            chain()?.setFontFamily(event.target.value).run();
          }}
        >
          {FONT_OPTIONS}
        </select>
        <select
          className="tb-select"
          title={T.fontSize.title}
          aria-label={T.fontSize.title}
          disabled={noEditor}
          value={sizeValue}
          onChange={(event) => {
            typingStyle.current.fontSize = event.target.value;
            chain()?.setFontSize(event.target.value).run();
          }}
        >
          {SIZE_OPTIONS}
        </select>
        <PopoverButton
          title={T.textColor.title}
          disabled={noEditor}
          open={popover === 'color'}
          onClick={() => {
            setCustom(hexToRgb(currentColor));
            setShowCustom(true);
            toggle('color');
          }}
          popover={
            <ColorPopover
              custom={custom}
              setCustom={setCustom}
              showCustom={showCustom}
              setShowCustom={setShowCustom}
              onApply={applyColor}
              onClear={clearColor}
            />
          }
        >
          <span className="tb-letter">
            {T.textColor.text}
            <span className="tb-bar" style={{ background: currentColor }} />
          </span>
        </PopoverButton>
        <PopoverButton
          title={armed ? T.highlighter.titleOn : T.highlighter.titleOff}
          label={T.highlighter.label}
          disabled={noEditor}
          open={popover === 'highlight'}
          on={!!armed}
          onClick={() => toggle('highlight')}
          popover={
            <HighlightPopover
              armed={armed}
              onPick={pickHighlight}
              onRemove={() => {
                chain()?.unsetHighlight().run();
                close();
              }}
              onStop={() => {
                disarm();
                close();
              }}
            />
          }
        >
          <span className="tb-letter">
            <HighlighterIcon />
            {armed && <span className="tb-bar" style={{ background: armed }} />}
          </span>
        </PopoverButton>
      </div>

      <div className="tb-group">
        {ALIGNMENTS.map((a) => (
          <ToolButton
            key={a.value}
            title={alignTitle(a.value)}
            disabled={noEditor}
            on={!!editor?.isActive({ textAlign: a.value })}
            onClick={() => chain()?.setTextAlign(a.value).run()}
          >
            {a.text}
          </ToolButton>
        ))}
        <ToolButton title={BULLET_LIST.title} disabled={noEditor} on={!!editor?.isActive('bulletList')} onClick={() => chain()?.toggleBulletList().run()}>
          {BULLET_LIST.text}
        </ToolButton>
        <ToolButton title={NUMBERED_LIST.title} label={NUMBERED_LIST_LABEL} disabled={noEditor} on={!!editor?.isActive('orderedList')} onClick={() => chain()?.toggleOrderedList().run()}>
          {NUMBERED_LIST.text}
        </ToolButton>
      </div>

      <div className="tb-group">
        <ToolButton title={T.undo.title} label={T.undo.label} disabled={!canUndoRedo('undo')} onClick={() => void saveInBackground(runUndoRedo('undo'))}>
          {T.undo.text}
        </ToolButton>
        <ToolButton title={T.redo.title} label={T.redo.label} disabled={!canUndoRedo('redo')} onClick={() => void saveInBackground(runUndoRedo('redo'))}>
          {T.redo.text}
        </ToolButton>
      </div>

      <div className="tb-group">
        <PopoverButton
          title={T.pageDetails.title}
          label={T.pageDetails.label}
          open={popover === 'info'}
          onClick={() => toggle('info')}
          popover={<PageInfoPopover switches={switches} onChange={changeDetails} />}
        >
          <CalendarIcon />
        </PopoverButton>
      </div>

      <div className="tb-group">
        <PopoverButton
          title={T.link.title}
          disabled={noEditor}
          open={popover === 'link'}
          on={!!editor?.isActive('link')}
          onClick={openLink}
          popover={
            <LinkPopover
              text={linkText}
              url={linkUrl}
              setText={setLinkText}
              setUrl={setLinkUrl}
              inLink={!!editor?.isActive('link')}
              onApply={applyLink}
              onRemove={removeLink}
              onCancel={close}
            />
          }
        >
          {T.link.text}
        </PopoverButton>
      </div>

      <div className="tb-group">
        <PopoverButton
          title={T.table.title}
          disabled={noEditor}
          open={popover === 'table'}
          onClick={() => toggle('table')}
          popover={
            <TablePopover
              rows={tableRows}
              columns={tableColumns}
              setRows={setTableRows}
              setColumns={setTableColumns}
              onInsert={insertTable}
              onCancel={close}
            />
          }
        >
          {T.table.text}
        </PopoverButton>
      </div>

      {editor && inTable && (
        <div className="tb-group" role="group" aria-label={TABLE_GROUP_LABEL}>
          <ToolButton wide title={TABLE_EDITS.addRow.title} onClick={() => editor.chain().focus().addRowAfter().run()}>
            {TABLE_EDITS.addRow.text}
          </ToolButton>
          <ToolButton wide title={TABLE_EDITS.addColumn.title} onClick={() => editor.chain().focus().addColumnAfter().run()}>
            {TABLE_EDITS.addColumn.text}
          </ToolButton>
          <ToolButton wide title={TABLE_EDITS.deleteRow.title} onClick={() => editor.chain().focus().deleteRow().run()}>
            {TABLE_EDITS.deleteRow.text}
          </ToolButton>
          <ToolButton wide title={TABLE_EDITS.deleteColumn.title} onClick={() => editor.chain().focus().deleteColumn().run()}>
            {TABLE_EDITS.deleteColumn.text}
          </ToolButton>
          <ToolButton wide title={TABLE_EDITS.deleteTable.title} onClick={() => editor.chain().focus().deleteTable().run()}>
            <BinIcon />
            {TABLE_EDITS.deleteTable.text}
          </ToolButton>
        </div>
      )}

      <div className="tb-group">
        <PopoverButton
          title={T.shape.title}
          open={popover === 'shape'}
          onClick={() => toggle('shape')}
          popover={<ShapePopover color={currentColor} onPick={pickShape} />}
        >
          {T.shape.text}
        </PopoverButton>
      </div>

      <div className="tb-group">
        <PopoverButton
          title={T.emoji.title}
          disabled={noEditor}
          open={popover === 'emoji'}
          onClick={() => {
            setEmojiSearch('');
            toggle('emoji');
          }}
          popover={
            <EmojiPopover
              category={emojiCategory}
              setCategory={setEmojiCategory}
              search={emojiSearch}
              setSearch={setEmojiSearch}
              onInsert={(emoji) => {
                chain()?.insertContent(emoji).run();
                close();
              }}
            />
          }
        >
          {T.emoji.text}
        </PopoverButton>
        <ToolButton title={T.picture.title} label={T.picture.label} onClick={() => fileInput.current?.click()}>
          <PictureIcon />
        </ToolButton>
        <input
          ref={fileInput}
          type="file"
          accept={PICTURE_TYPES}
          hidden
          onChange={(event) => {
            const file = event.target.files?.[0];
            // Cleared so that the same file can be chosen again.
            event.target.value = '';
            if (file) void choosePicture(file);
          }}
        />
        <ToolButton title={T.note.title} label={T.note.label} onClick={addNote}>
          <NoteIcon />
        </ToolButton>
        {pictureError && (
          <span className="tb-error" role="alert">
            {pictureError}
          </span>
        )}
      </div>

      <InkControls
        pen={pen}
        setPen={setPen}
        onUndoStroke={() => void saveInBackground(undoLatestOfKind('ink', pages.map((p) => p.id)))}
        onClear={requestInkClear}
      />
    </div>
  );
}

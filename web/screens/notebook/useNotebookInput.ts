import type { Editor } from '@tiptap/core';
import { useEffect, useRef } from 'react';
import type { PointerEvent as ReactPointerEvent, WheelEvent as ReactWheelEvent } from 'react';
import { runAsUndoGroup } from '../../undo/journal';
import { MENU_UNDO_REDO_EVENT, type UndoRedoKind } from '../../editor/menuBridge';
import {
  deleteSpreadSelection,
  docEndPos,
  getSpreadSelection,
  setSpreadSelection,
  spreadSelectionContent,
} from '../../editor/spreadSelection';
import { feedTypingHold } from '../../editor/typingHold';
import {
  ARROW_KEEPERS,
  SPREAD_SELECT_EXCLUDED,
  SWIPE_EXCLUDED,
  SWIPE_MAX_SLOPE,
  SWIPE_MIN_PX,
  WHEEL_MIN_DELTA,
  WHEEL_SIDEWAYS_RATIO,
  WHEEL_SPACING_MS,
} from './constants';

export type NotebookDialog = 'contents' | 'bookmarks' | 'search' | 'goto' | 'print' | 'menu';
type Side = 'left' | 'right';

const isMod = (e: KeyboardEvent | MouseEvent) => e.ctrlKey || e.metaKey;
const elementOf = (target: EventTarget | null) => (target instanceof Element ? target : null);

/**
 * Page text and a page's own fields have page focus; the toolbar's and other
 * dialogs' fields do not.
 */
export function hasPageFocus(target: EventTarget | null): boolean {
  const field = elementOf(target)?.closest('input, textarea, select');
  return !field || !!field.closest('.page');
}

/** The live editor of the spread's page on `side`, found through the page DOM. */
export function spreadEditor(side: Side): Editor | null {
  const element = document.querySelector(`.spread .page.${side} .ProseMirror`) as (Element & { editor?: Editor }) | null;
  const editor = element?.editor;
  return editor && !editor.isDestroyed ? editor : null;
}

function editorOfElement(element: Element | null): Editor | null {
  const dom = element?.closest('.ProseMirror') as (Element & { editor?: Editor }) | null;
  const editor = dom?.editor;
  return editor && !editor.isDestroyed ? editor : null;
}

function posAt(editor: Editor, x: number, y: number): number | null {
  return editor.view.posAtCoords({ left: x, top: y })?.pos ?? null;
}

interface InputOptions {
  dialog: NotebookDialog | null;
  setDialog: (dialog: NotebookDialog | null) => void;
  spread: number;
  turnBy: (delta: 1 | -1) => void;
  requestUndoRedo: (kind: UndoRedoKind) => void;
  penOn: boolean;
}

/**
 * The view's own keys and the Edit menu's undo requests, the sideways wheel
 * and swipe that turn pages, and pointer drags selecting across the spread.
 */
export function useNotebookInput({ dialog, setDialog, spread, turnBy, requestUndoRedo, penOn }: InputOptions) {
  const latest = useRef({ turnBy, requestUndoRedo, penOn });
  latest.current = { turnBy, requestUndoRedo, penOn };

  // One key handler and one undo listener, seeing the current dialog and spread.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const target = elementOf(event.target);
      const key = event.key;
      const lower = key.toLowerCase();
      if (isMod(event) && lower === 'f') {
        event.preventDefault();
        setDialog('search');
        return;
      }
      if (dialog) return;
      if (isMod(event) && lower === 'a' && !event.altKey && !event.shiftKey && target?.closest('.page .ProseMirror')) {
        const left = spreadEditor('left');
        const right = spreadEditor('right');
        if (left && right) {
          event.preventDefault();
          event.stopImmediatePropagation();
          setSpreadSelection([
            { editor: left, from: 1, to: docEndPos(left) },
            { editor: right, from: 1, to: docEndPos(right) },
          ]);
          return;
        }
      }
      if (getSpreadSelection() && !isMod(event) && !event.altKey) {
        if (key === 'Backspace' || key === 'Delete') {
          event.preventDefault();
          event.stopImmediatePropagation();
          void deleteSpreadSelection();
          return;
        }
        if (key === 'Enter' || (Array.from(key).length === 1 && !event.isComposing)) {
          event.preventDefault();
          event.stopImmediatePropagation();
          void runAsUndoGroup(async (inGroup) => {
            const editor = await deleteSpreadSelection();
            if (!editor) return;
            inGroup(() => (key === 'Enter' ? editor.commands.splitBlock() : editor.commands.insertContent(key)));
          });
          return;
        }
        if (key === 'Escape' || key.startsWith('Arrow') || key === 'Home' || key === 'End') setSpreadSelection(null);
      }
      if (isMod(event) && !event.altKey && (lower === 'z' || lower === 'y') && hasPageFocus(target)) {
        event.preventDefault();
        event.stopImmediatePropagation();
        latest.current.requestUndoRedo(lower === 'y' || event.shiftKey ? 'redo' : 'undo');
        return;
      }
      // The arrows turn pages only while the focus is on no control and no text.
      if (target?.closest(ARROW_KEEPERS)) return;
      // A turn took the focus while keys were held: they still go to the
      // page that takes the caret next.
      if (feedTypingHold(event)) {
        event.preventDefault();
        return;
      }
      if (key === 'ArrowRight') latest.current.turnBy(1);
      else if (key === 'ArrowLeft') latest.current.turnBy(-1);
    };
    const onMenuUndo = (event: Event) => {
      if (dialog || !hasPageFocus(document.activeElement)) return;
      event.preventDefault();
      latest.current.requestUndoRedo((event as CustomEvent<UndoRedoKind>).detail);
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener(MENU_UNDO_REDO_EVENT, onMenuUndo);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener(MENU_UNDO_REDO_EVENT, onMenuUndo);
    };
  }, [dialog, setDialog, spread]);

  // Selecting from one page into the other with the pointer, and copying it.
  useEffect(() => {
    let drag: { editor: Editor; side: Side; anchor: number } | null = null;
    const down = (event: PointerEvent) => {
      const target = elementOf(event.target);
      if (!target?.closest('.spread')) return;
      setSpreadSelection(null);
      drag = null;
      if (event.button !== 0 || penOn || target.closest(SPREAD_SELECT_EXCLUDED)) return;
      const editor = editorOfElement(target);
      const page = target.closest('.page');
      if (!editor || !page) return;
      const anchor = posAt(editor, event.clientX, event.clientY);
      if (anchor !== null) drag = { editor, side: page.classList.contains('left') ? 'left' : 'right', anchor };
    };
    const move = (event: PointerEvent) => {
      if (!drag || !(event.buttons & 1)) return;
      const otherSide: Side = drag.side === 'left' ? 'right' : 'left';
      const otherPage = document.querySelector(`.spread .page.${otherSide}`);
      const other = spreadEditor(otherSide);
      if (!otherPage || !other || drag.editor.isDestroyed) return;
      const box = otherPage.getBoundingClientRect();
      const over = drag.side === 'left' ? event.clientX >= box.left : event.clientX <= box.right;
      if (!over) {
        if (getSpreadSelection()) setSpreadSelection(null);
        return;
      }
      const text = other.view.dom.getBoundingClientRect();
      let at: number;
      if (event.clientY < text.top) at = 1;
      else if (event.clientY > text.bottom) at = docEndPos(other);
      else {
        const x = Math.min(Math.max(event.clientX, text.left + 1), text.right - 1);
        at = posAt(other, x, event.clientY) ?? docEndPos(other);
      }
      setSpreadSelection(
        drag.side === 'left'
          ? [
              { editor: drag.editor, from: drag.anchor, to: docEndPos(drag.editor) },
              { editor: other, from: 1, to: at },
            ]
          : [
              { editor: other, from: at, to: docEndPos(other) },
              { editor: drag.editor, from: 1, to: drag.anchor },
            ],
      );
    };
    const up = () => {
      drag = null;
    };
    const copy = (cut: boolean) => (event: ClipboardEvent) => {
      const content = getSpreadSelection() ? spreadSelectionContent() : null;
      if (!content) return;
      event.preventDefault();
      event.clipboardData?.setData('text/html', content.html);
      event.clipboardData?.setData('text/plain', content.text);
      if (cut) void deleteSpreadSelection();
    };
    const onCopy = copy(false);
    const onCut = copy(true);
    window.addEventListener('pointerdown', down, true);
    window.addEventListener('pointermove', move, true);
    window.addEventListener('pointerup', up, true);
    document.addEventListener('copy', onCopy, true);
    document.addEventListener('cut', onCut, true);
    return () => {
      window.removeEventListener('pointerdown', down, true);
      window.removeEventListener('pointermove', move, true);
      window.removeEventListener('pointerup', up, true);
      document.removeEventListener('copy', onCopy, true);
      document.removeEventListener('cut', onCut, true);
      setSpreadSelection(null);
    };
  }, [penOn]);

  // Sideways wheel and swipe on the stage.
  const lastWheel = useRef(0);
  const swipe = useRef<{ id: number; x: number; y: number } | null>(null);
  return {
    onWheel(event: ReactWheelEvent) {
      const { deltaX, deltaY } = event;
      if (Math.abs(deltaX) < WHEEL_MIN_DELTA || Math.abs(deltaX) < WHEEL_SIDEWAYS_RATIO * Math.abs(deltaY)) return;
      const now = Date.now();
      if (now - lastWheel.current < WHEEL_SPACING_MS) return;
      lastWheel.current = now;
      latest.current.turnBy(deltaX > 0 ? 1 : -1);
    },
    onPointerDown(event: ReactPointerEvent<HTMLElement>) {
      if (latest.current.penOn || swipe.current || elementOf(event.target)?.closest(SWIPE_EXCLUDED)) return;
      swipe.current = { id: event.pointerId, x: event.clientX, y: event.clientY };
      try {
        event.currentTarget.setPointerCapture(event.pointerId);
      } catch {
        // the swipe is tracked all the same
      }
    },
    onPointerUp(event: ReactPointerEvent<HTMLElement>) {
      const start = swipe.current;
      swipe.current = null;
      if (!start || start.id !== event.pointerId) return;
      const dx = event.clientX - start.x;
      const dy = event.clientY - start.y;
      if (Math.abs(dx) >= SWIPE_MIN_PX && Math.abs(dy) <= SWIPE_MAX_SLOPE * Math.abs(dx)) latest.current.turnBy(dx < 0 ? 1 : -1);
    },
    onPointerCancel(event: ReactPointerEvent<HTMLElement>) {
      if (swipe.current?.id === event.pointerId) swipe.current = null;
    },
  };
}

import { tabStops } from './tabStops';

/** One open dialog. */
export interface OpenDialog {
  backdrop: HTMLElement;
  box: HTMLElement;
  /** Absent for a prompt that needs an answer: it stands above the other dialogs and Escape passes over it. */
  close?: () => void;
}

const open: OpenDialog[] = [];
/** Keys pressed while a dialog was open and not yet released. */
const held = new Set<string>();
/** Dialogs whose close Escape has asked for and that have not run it yet. */
const closing = new Set<OpenDialog>();

/** Whether `a` is drawn over `b`: a prompt needing an answer over the others, else the later in the document. */
function drawnOver(a: OpenDialog, b: OpenDialog): boolean {
  if (!a.close !== !b.close) return !a.close;
  return (b.backdrop.compareDocumentPosition(a.backdrop) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
}

function topmost(include: (dialog: OpenDialog) => boolean = () => true): OpenDialog | null {
  let top: OpenDialog | null = null;
  for (const dialog of open) if (include(dialog) && (!top || drawnOver(dialog, top))) top = dialog;
  return top;
}

function focusInto(dialog: OpenDialog, last = false) {
  const stops = tabStops(dialog.box);
  (stops.length === 0 ? dialog.box : last ? stops[stops.length - 1] : stops[0]).focus();
}

/** Tab and Shift+Tab go round the topmost dialog's controls and never leave it. */
function keepTabInside(event: KeyboardEvent) {
  const dialog = topmost();
  if (!dialog) return;
  const stops = tabStops(dialog.box);
  const active = document.activeElement;
  const inside = active !== dialog.box && active instanceof Node && dialog.box.contains(active);
  const atEdge = active === (event.shiftKey ? stops[0] : stops[stops.length - 1]);
  if (!inside || atEdge || stops.length === 0) {
    event.preventDefault();
    focusInto(dialog, event.shiftKey);
  }
}

// Capture phase: decided before any field sees the key, so a field that
// handles Escape itself does not keep its dialog open; only the topmost
// dialog that may be dismissed closes, and it closes once the key's dispatch
// is over, so the same press never reaches the dialog below.
function onKey(event: KeyboardEvent) {
  if (event.isTrusted) held.add(event.code);
  if (event.key === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    keepTabInside(event);
    return;
  }
  if (event.key !== 'Escape') return;
  const dialog = topmost((d) => d.close !== undefined);
  if (!dialog || closing.has(dialog)) return;
  closing.add(dialog);
  window.setTimeout(() => {
    closing.delete(dialog);
    if (open.includes(dialog)) dialog.close?.();
  }, 0);
}

function onKeyUp(event: KeyboardEvent) {
  held.delete(event.code);
}

/** A window left with a key down never hears it go up. */
function onBlur() {
  held.clear();
}

/**
 * Runs `give` once no key pressed in the dialog is down any more: Enter that
 * closed a dialog from one of its fields goes on to act on the focused element
 * (a button's press comes after the key goes down), and must not press the
 * control that opened the dialog and so open it again.
 */
function afterKeysReleased(give: () => void) {
  if (held.size === 0) {
    give();
    return;
  }
  const done = () => {
    window.removeEventListener('keyup', release, true);
    window.removeEventListener('blur', done);
    held.clear();
    give();
  };
  const release = (event: KeyboardEvent) => {
    held.delete(event.code);
    if (held.size === 0) done();
  };
  window.addEventListener('keyup', release, true);
  window.addEventListener('blur', done);
}

/** Focus that lands behind every dialog (a page taking the caret, a script) goes to the topmost one. */
function onFocusIn(event: FocusEvent) {
  const dialog = topmost();
  const target = event.target;
  if (!dialog || !(target instanceof Element) || target.closest('[aria-modal="true"]')) return;
  focusInto(dialog);
}

/**
 * Puts `dialog` on the stack and the focus into it (unless a field of it has
 * taken it already); the answer takes it off again and gives the focus back
 * to `opener` when it was inside the dialog or nowhere.
 */
export function openDialog(dialog: OpenDialog, opener: Element | null): () => void {
  if (open.length === 0) {
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKeyUp, true);
    window.addEventListener('blur', onBlur);
    document.addEventListener('focusin', onFocusIn, true);
  }
  open.push(dialog);
  const active = document.activeElement;
  if (!(active instanceof Node) || !dialog.box.contains(active)) focusInto(dialog);
  return () => {
    open.splice(open.indexOf(dialog), 1);
    closing.delete(dialog);
    if (open.length === 0) {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onKeyUp, true);
      window.removeEventListener('blur', onBlur);
      document.removeEventListener('focusin', onFocusIn, true);
    }
    const lost = (now: Element | null) => !now || now === document.body || dialog.backdrop.contains(now);
    if (!lost(document.activeElement) || !(opener instanceof HTMLElement) || opener === document.body) {
      if (open.length === 0) held.clear();
      return;
    }
    afterKeysReleased(() => {
      // Meanwhile something else may have taken the focus, or the opener gone.
      if (lost(document.activeElement) && opener.isConnected) opener.focus({ preventScroll: true });
    });
  };
}

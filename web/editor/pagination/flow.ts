import type { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import { Fragment, Node as PMNode, Slice, type Schema } from '@tiptap/pm/model';
import { Selection, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Mapping, Transform } from '@tiptap/pm/transform';
import {
  claimFlow,
  handOverInFlow,
  inFlowGroup,
  newStepDropsRedo,
  recordStoredText,
  startFlowMove,
  trackFlowWrite,
} from '../../undo/journal';
import { caretToPageEnd } from '../caretToPageEnd';
import { noteTextMoved } from '../pageTextSaver';
import { docToHtml, htmlToDocKeepingSpaces } from '../../document/schema';
import { placeCaret, releaseTypingHold, startTypingHold, typeText } from '../typingHold';
import { META_ADD_TO_HISTORY, META_NO_PULL } from './constants';
import { cutTransaction } from './handOver';
import { contentBottom, hasRoomForBlock, lineUnitOf, measurePage, type PageMeasure } from './measure';
import { joinSeparator } from './joinRules';
import { planPageOverflow } from './pageOverflow';
import { pullRounds, type PullPage } from './pullRounds';

/** The part of a page record that text flow reads. */
export interface FlowPage {
  id: string;
  contentHTML: string;
}

/** A page's whole text, to be stored. */
export interface PageText {
  pageId: string;
  html: string;
}

/** How a page editor reaches its host and the page after it. */
export interface PageFlow<P extends FlowPage = FlowPage> {
  page: P;
  onOverflow(fromPage: P, html: string, blocks: number, moveCaret: boolean): void;
  getNext(page: P): { page: P; editor: Editor | null } | null;
  /**
   * Writes the text of a page that is not on screen, but only while its
   * record still holds `expected`, and in the same transaction the text of
   * the page that took text from it (`along`); resolves to whether it wrote.
   */
  writePageText(pageId: string, expected: string, html: string, along?: PageText): Promise<boolean>;
  /**
   * Whether the editor holds the page's stored text as it is now, not an
   * older copy that a newer one is still to replace; true when absent.
   */
  holdsStored?(): Promise<boolean>;
}

/** Page HTML as a document with its white space as written. */
export const flowDoc = htmlToDocKeepingSpaces;

// Some trailing-paragraph rules stay out of a step that carries this.
const SKIP_TRAILING_NODE = 'skipTrailingNode';

const pulling = new WeakSet<Editor>();
// Editors whose pull on opening waits for their next change.
const owedPulls = new WeakSet<Editor>();
// Editors whose pull on opening has been tried, done or put off.
const openPullsTried = new WeakSet<Editor>();

// A conditional write to the page after an editor that is still out: until it
// settles, text pulled from that page may have to go back, so no cut moves it
// on meanwhile (the page after would then hold it twice).
const pendingWrites = new WeakMap<Editor, Promise<void>>();

/**
 * Cuts what runs past the page's overflow limit and hands it over. Runs on
 * the animation frame after a change of the text, after the editor opens and
 * after a change of the paper (`afterChange` false for these two).
 */
export function checkOverflow<P extends FlowPage>(editor: Editor, flow: PageFlow<P>, afterChange = true): boolean {
  if (editor.isDestroyed) return false;
  const pending = pendingWrites.get(editor);
  if (pending) {
    void pending.then(() => checkOverflow(editor, flow, afterChange));
    return false;
  }
  // A page too long as it opens or as its paper changes is cut as a step of
  // its own. While any page has steps to redo that step, and the pulls it
  // sets going on later pages, would throw them away: the cut then waits
  // for the page's next change.
  if (!afterChange && newStepDropsRedo()) return false;
  const { view } = editor;
  const plan = planPageOverflow(view, editor.state.selection.from);
  if (!plan) return false;
  if (plan.moveCaret) {
    startTypingHold(flow.page.id, (text) => {
      if (!editor.isDestroyed) typeText(editor, text);
    });
  }
  // The cut and the text's arrival on the next page are one step of the
  // journal, joined to the change that made the page overflow (none when the
  // page was too long as it opened or as its paper changed).
  const move = startFlowMove(flow.page.id, afterChange);
  handOverInFlow(move.grp, plan.handOver ? plan.html : null, () => {
    view.dispatch(inHistory(cutTransaction(editor.state, plan.cut), move.joinsEvent));
    if (!plan.handOver) return;
    const next = flow.getNext(flow.page);
    if (next) noteTextMoved(flow.page.id, next.page.id);
    flow.onOverflow(flow.page, plan.html, plan.caretBlocks, plan.moveCaret);
  });
  return true;
}

/**
 * A flow change as a step of the editor's own history: part of the event
 * of the change that caused it, or an event of its own. Either way its
 * journal step pairs it with the other page's side of the move.
 */
function inHistory(tr: Transaction, joinsEvent: boolean): Transaction {
  tr.setMeta(META_ADD_TO_HISTORY, true);
  // An appended transaction joins the newest event of the history.
  return joinsEvent ? tr.setMeta('appendedTransaction', tr) : closeHistory(tr);
}

/** Dispatches `tr` as an editor event of its own, which later typing does not join. */
function dispatchOwnEvent(editor: Editor, tr: Transaction) {
  editor.view.dispatch(inHistory(tr, false));
  editor.view.dispatch(closeHistory(editor.state.tr));
}

/**
 * Puts overflow from the page before at the very start of `editor`'s text,
 * as an editor event of its own in the journal step of its cut. The moved
 * text's last paragraph and a
 * continuation it was cut from earlier become one paragraph again. With
 * `moveCaret` the caret goes to the end of the first `blocks` moved blocks
 * and the keys held meanwhile are typed there.
 */
export function receiveOverflow(editor: Editor, html: string, blocks: number, moveCaret: boolean): void {
  if (editor.isDestroyed) return;
  const { state } = editor;
  const moved = flowDoc(editor.schema, html).content;
  const content = spaced(moved, state.doc);
  const tr = state.tr.replace(0, rejoins(content, state.doc) ? 1 : 0, overflowSlice(content, state.doc));
  inFlowGroup(claimFlow(html), () => dispatchOwnEvent(editor, tr));
  if (!moveCaret) return;
  placeCaret(editor, movedTextEnd(moved, blocks));
  const held = releaseTypingHold();
  if (held) typeText(editor, held);
}

/**
 * Where the caret goes on the page that took moved text (`html`) at its
 * start: right after the first `blocks` moved blocks, before a space put in
 * at the join and before the rest of a paragraph they were joined to.
 */
export function caretAfterMoved(schema: Schema, html: string, blocks: number): number {
  return movedTextEnd(flowDoc(schema, html).content, blocks);
}

function movedTextEnd(moved: Fragment, blocks: number): number {
  let end = 0;
  for (let i = 0; i < Math.max(1, Math.min(blocks, moved.childCount)); i++) end += moved.child(i).nodeSize;
  return Math.max(1, end - 1);
}

/**
 * The stored text of a page with overflow from the page before put at its
 * start, as `receiveOverflow` does in a live editor.
 */
export function prependOverflow(schema: Schema, html: string, contentHTML: string): string {
  const page = flowDoc(schema, contentHTML || '<p></p>');
  const content = spaced(flowDoc(schema, html).content, page);
  const tr = new Transform(page).replace(0, rejoins(content, page) ? 1 : 0, overflowSlice(content, page));
  return docToHtml(schema, tr.doc);
}

function rejoins(content: Fragment, page: PMNode): boolean {
  const first = page.firstChild;
  return !!first?.attrs.cont && first.type.name === 'paragraph' && content.lastChild?.type.name === 'paragraph';
}

/**
 * The two parts of a paragraph are joined as when words are pulled back
 * onto it (`joinSeparator`).
 */
function spaced(content: Fragment, page: PMNode): Fragment {
  const last = content.lastChild;
  if (!last || !rejoins(content, page)) return content;
  const rest = page.firstChild!;
  const separator = joinSeparator(last.textContent, rest.textContent, rest.attrs.cont);
  if (!separator) return content;
  const withSpace = last.copy(last.content.append(Fragment.from(last.type.schema.text(separator))));
  return content.replaceChild(content.childCount - 1, withSpace);
}

function overflowSlice(content: Fragment, page: PMNode): Slice {
  return new Slice(content, 0, rejoins(content, page) ? 1 : 0);
}

/**
 * The pull-back shortly after a page's editor opens: text the page has
 * room for again comes back from the page after it, as a step of its own.
 * A new step empties the redo side of the pages it changes, and the page
 * after, shortened, pulls in turn from pages further on, so while any page
 * has steps to redo (the page opened in the middle of undos or redos) the
 * pull waits for the page's next change, like the pull after a change.
 */
export function pullOnOpen<P extends FlowPage>(editor: Editor, flow: PageFlow<P>): boolean {
  openPullsTried.add(editor);
  owedPulls.delete(editor);
  const next = flow.getNext(flow.page);
  if (editor.isDestroyed || !next) return false;
  if (newStepDropsRedo()) {
    owedPulls.add(editor);
    return false;
  }
  return pullBack(editor, flow, { join: false });
}

/** Whether the pull shortly after `editor` opened has been tried. */
export const openPullTried = (editor: Editor): boolean => openPullsTried.has(editor);

/**
 * Whether a change of `editor`'s text by `tr` calls for a pull-back after
 * it: the text shrank, or the pull on opening still waits.
 */
export function pullDue(editor: Editor, tr: Transaction, shrank: boolean): boolean {
  return (shrank || owedPulls.has(editor)) && !pulling.has(editor) && !tr.getMeta(META_NO_PULL);
}

/** The pull-back after a change of the page, part of that change's step. */
export function pullAfterChange<P extends FlowPage>(editor: Editor, flow: PageFlow<P>): boolean {
  owedPulls.delete(editor);
  return pullBack(editor, flow, { join: false, afterChange: true });
}

/**
 * Pulls marked text back from the following page while it fits here;
 * `join` pulls unmarked text too. True when something moved. A pull after
 * a change of this page (`afterChange`) is part of that change's step.
 */
export function pullBack<P extends FlowPage>(
  editor: Editor,
  flow: PageFlow<P>,
  { join, afterChange = false }: { join: boolean; afterChange?: boolean },
): boolean {
  if (editor.isDestroyed || pulling.has(editor)) return false;
  const next = flow.getNext(flow.page);
  if (!next) return false;
  const m = measurePage(editor.view);
  if (!m) return false;
  const live = next.editor && !next.editor.isDestroyed ? next.editor : null;
  // A live page is read from its document as it stands, not parsed again
  // from its HTML on every frame of a held Backspace.
  const copy = new Transform(live ? live.state.doc : flowDoc(editor.schema, next.page.contentHTML));
  const move = startFlowMove(flow.page.id, afterChange && !join);
  const page = livePage(editor, m, move.joinsEvent);
  pulling.add(editor);
  let moved: boolean;
  try {
    moved = inFlowGroup(move.grp, () => pullRounds(page, copy, join));
  } finally {
    page.settle();
    pulling.delete(editor);
  }
  if (!moved) return false;
  if (live) {
    const tr = live.state.tr;
    for (const step of copy.steps) tr.step(step);
    inFlowGroup(move.grp, () => dispatchOwnEvent(live, tr));
    noteTextMoved(next.page.id, flow.page.id);
  } else {
    writeBack(editor, flow, next.page, copy.doc, page.pulledFrom, move.grp);
  }
  return true;
}

/**
 * Writes the shortened copy of a page that is not on screen, as the other
 * side of the pull's journal step. When its record changed since the copy
 * was read, nothing is written and the pulled text leaves this page again,
 * outside the history: the record still holds it, and the pull's own
 * history step then has nothing left to undo.
 */
function writeBack(
  editor: Editor,
  flow: PageFlow<FlowPage>,
  next: FlowPage,
  copy: PMNode,
  pulledFrom: number,
  grp: number,
) {
  const pulledTo = editor.state.doc.content.size;
  const pulled = editor.state.doc.slice(pulledFrom, pulledTo);
  const mapping = new Mapping();
  const follow = ({ transaction }: { transaction: { mapping: Mapping } }) => mapping.appendMapping(transaction.mapping);
  editor.on('transaction', follow);
  const settle = (written: boolean) => {
    editor.off('transaction', follow);
    if (written || editor.isDestroyed) return;
    const from = mapping.map(pulledFrom, 1);
    const to = mapping.map(pulledTo, -1);
    if (from >= to || !editor.state.doc.slice(from, to).eq(pulled)) return;
    editor.view.dispatch(editor.state.tr.delete(from, to).setMeta(META_ADD_TO_HISTORY, false));
  };
  const html = docToHtml(editor.schema, copy);
  // The pulled text is stored on this page in the same transaction that
  // takes it off the other: at no moment is it stored on neither.
  const along = { pageId: flow.page.id, html: editor.getHTML() };
  const write = flow.writePageText(next.id, next.contentHTML, html, along).then((done) => {
    if (done) recordStoredText(next.id, { before: next.contentHTML, after: html }, grp);
    return done;
  });
  const written = trackFlowWrite(write.then(settle, () => settle(false)));
  pendingWrites.set(editor, written);
  void written.then(() => {
    if (pendingWrites.get(editor) === written) pendingWrites.delete(editor);
  });
}

/**
 * This page as pull-back sees it. Trials are laid out and measured by
 * swapping the view's state and back, so they never reach the editor's
 * update pipeline (save, overflow check, journal, toolbar). The way back is
 * taken only before the page is next read or changed, or by `settle`: a
 * trial that follows another goes straight on from it, so that each trial
 * costs the engine one layout instead of two. Nothing is painted meanwhile.
 */
function livePage(
  editor: Editor,
  m: PageMeasure,
  joinsEvent: boolean,
): PullPage & { pulledFrom: number; settle(): void } {
  const { view } = editor;
  let shownFrom: EditorState | null = null;
  const settle = () => {
    if (shownFrom === null) return;
    const before = shownFrom;
    shownFrom = null;
    view.updateState(before);
  };
  const replace = (state: EditorState, from: number, to: number, content: Fragment) => {
    const tr = state.tr.replaceWith(from, to, content).setMeta(META_ADD_TO_HISTORY, false);
    // A caret at the seam stays before the pulled text.
    if (state.selection.to <= from) tr.setSelection(Selection.fromJSON(tr.doc, state.selection.toJSON()));
    return tr;
  };
  const stateNow = () => {
    settle();
    return view.state;
  };
  const page = {
    pulledFrom: Infinity,
    get doc() {
      return shownFrom?.doc ?? view.state.doc;
    },
    fitsWith(from: number, to: number, content: Fragment) {
      const before = shownFrom ?? view.state;
      view.updateState(before.apply(replace(before, from, to, content)));
      shownFrom = before;
      return contentBottom(view) <= m.limit;
    },
    insert(from: number, to: number, content: Fragment) {
      // The first piece joins the causing event or starts one; the rest join it.
      const state = stateNow();
      view.dispatch(inHistory(replace(state, from, to, content), joinsEvent || page.pulledFrom !== Infinity));
      page.pulledFrom = Math.min(page.pulledFrom, from);
    },
    hasRoomForBlock: () => {
      settle();
      return hasRoomForBlock(view, m);
    },
    settle,
    adopt: (node: PMNode) => (node.type.schema === editor.schema ? node : PMNode.fromJSON(editor.schema, node.toJSON())),
  };
  return page;
}

/**
 * Backspace at the start of the following page: the caret goes to the end
 * of this page and the following page's text joins up where it fits.
 */
export function joinFromNext<P extends FlowPage>(editor: Editor, flow: PageFlow<P>): void {
  if (editor.isDestroyed) return;
  const unit = lineUnitOf(editor.view);
  const { doc } = editor.state;
  const last = doc.lastChild!;
  const blankEnd = doc.childCount > 1 && last.type.name === 'paragraph' && last.content.size === 0;
  if (blankEnd) {
    const tr = editor.state.tr.delete(doc.content.size - last.nodeSize, doc.content.size);
    editor.view.dispatch(tr.setMeta(META_ADD_TO_HISTORY, false).setMeta(SKIP_TRAILING_NODE, true));
  }
  caretToPageEnd(editor, unit, false);
  if (pullBack(editor, flow, { join: true })) return;
  const end = editor.state.doc.lastChild!;
  if (blankEnd && !(end.type.name === 'paragraph' && end.content.size === 0)) {
    const tr = editor.state.tr.insert(editor.state.doc.content.size, last.type.create(last.attrs));
    editor.view.dispatch(tr.setMeta(META_ADD_TO_HISTORY, false));
  }
  caretToPageEnd(editor, unit, nextIsEmpty(editor, flow));
}

function nextIsEmpty<P extends FlowPage>(editor: Editor, flow: PageFlow<P>): boolean {
  const next = flow.getNext(flow.page);
  if (!next) return true;
  const doc =
    next.editor && !next.editor.isDestroyed ? next.editor.state.doc : flowDoc(editor.schema, next.page.contentHTML);
  return doc.childCount <= 1 && doc.textContent.trim() === '';
}

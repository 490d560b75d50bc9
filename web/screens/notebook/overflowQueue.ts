import type { Editor } from '@tiptap/core';
import { db } from '../../data/db';
import { prependOverflowAndFit } from '../../editor/pagination/overflowIntoRecord';
import { insertPage, loadPages } from '../../data/pages';
import type { Page } from '../../data/types';
import { caretAfterMoved, receiveOverflow } from '../../editor/pagination/flow';
import type { PaperLayout } from '../../editor/pagination/offScreenPage';
import { caretAfterBlocks, cutStoredText, NO_CARET } from '../../editor/pagination/storedFlow';
import { pageSchema } from '../../document/schema';
import { stepsApplied } from '../../undo/journal';
import { QUEUE_RETRY_MS, QUEUE_TURN_WAIT_MS } from './constants';

/** Text cut off the end of a page whose following page is not on screen. */
export interface OverflowItem {
  fromPage: Page;
  html: string;
  /** With `moveCaret`, the caret goes after this many blocks of the text. */
  blocks: number;
  /** The caret was in the moved text and goes on with it. */
  moveCaret: boolean;
}

/** Work on the stored pages that must not overlap the items' writes. */
export type QueueTask = () => Promise<void>;

/** What the queue needs from the notebook view. */
export interface OverflowQueueHost {
  notebookId: string;
  /** The paper the notebook's pages are laid out on now. */
  paper(): PaperLayout | null;
  /** The live editor of a page on screen, null when it has none. */
  liveEditor(pageId: string): Editor | null;
  /** Once the view has closed, items are still written, but nothing turns. */
  closed(): boolean;
  reduceMotion(): boolean;
  /**
   * The receiving page takes the caret at `at`, right after the first
   * `blocks` moved blocks, once it is live.
   */
  requestFocus(pageId: string, blocks: number, at: number): void;
  /** Keys typed from now on wait for the receiving page. */
  holdKeys(fromPageId: string): void;
  /** Settles once the view's page list shows the record written at `at`. */
  listHolds(pageId: string, at: number): Promise<void>;
  /** Resolves once the turn has started (or was dropped). */
  turnToSpread(spread: number): Promise<unknown>;
  topUpEvenPages(): void;
  track<T>(promise: Promise<T>): Promise<T>;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
export const spreadOfPage = (pageNumber: number) => Math.floor((pageNumber - 1) / 2);

/**
 * The first-in first-out list of overflow for pages off screen, and the one
 * pass that works it off: each item lands at the start of the following
 * page (a new page when there is none) and the book turns there.
 */
export function createOverflowQueue(host: OverflowQueueHost) {
  const items: (OverflowItem | QueueTask)[] = [];
  /** Whether `queued` is text cut off the page `pageId`. */
  const cutFrom = (queued: OverflowItem | QueueTask, pageId: string) => typeof queued !== 'function' && queued.fromPage.id === pageId;
  let running = false;
  let retry: ReturnType<typeof setTimeout> | null = null;

  // A page that the text does not fit keeps what fits, as its editor would,
  // and the rest goes on to the page after it: a long paste flows through
  // pages off screen without waiting for each to be shown.
  const fitter = (item: OverflowItem) => (page: Page, html: string) => {
    const paper = host.paper();
    if (!paper) return null;
    return cutStoredText(paper, page, html, item.moveCaret ? caretAfterBlocks(html, item.blocks) : NO_CARET);
  };

  // The read and the write in one transaction: a pull-back's conditional
  // write to that page cannot slip in between and be overwritten. A page
  // whose editor is live takes the text there instead: its record would be
  // overwritten by the editor's next save. The record's write goes through
  // the journal's own road, so the move is one undo step with its cut.
  const place = (item: OverflowItem) =>
    db.transaction('rw', db.pages, async () => {
      const pages = await loadPages(host.notebookId);
      const from = pages.find((p) => p.id === item.fromPage.id) ?? item.fromPage;
      const next = pages.find((p) => p.pageNumber === from.pageNumber + 1) ?? (await insertPage(host.notebookId));
      if (host.liveEditor(next.id)) return { page: next, at: 0, rest: null };
      const at = Date.now();
      const placed = await prependOverflowAndFit(next.id, item.html, fitter(item));
      if (!placed) throw new Error('The page to continue on is gone.');
      return { page: next, at, rest: placed.rest };
    });

  // What a page off screen could not keep goes on to the next page before
  // everything else, except for text cut off that page earlier that still
  // waits here: that text reads after it, so it lands first and the rest
  // goes in front of it. The other way round the page after would hold the
  // two in the wrong order, and no undo order could put both pages back.
  function queueRest(rest: OverflowItem) {
    let at = 0;
    items.forEach((queued, i) => {
      if (cutFrom(queued, rest.fromPage.id)) at = i + 1;
    });
    items.splice(at, 0, rest);
  }

  async function step(item: OverflowItem) {
    const { page, at, rest } = await place(item);
    if (!at) {
      const editor = host.liveEditor(page.id);
      // Gone since the transaction looked: its record gets the text next round.
      if (!editor) return;
      items.shift();
      // The caret follows only when it was in the moved text, and not when
      // the page has it already.
      receiveOverflow(editor, item.html, item.blocks, item.moveCaret && !editor.view.hasFocus());
      return;
    }
    items.shift();
    if (rest) queueRest({ fromPage: page, html: rest.html, blocks: rest.caretBlocks, moveCaret: rest.moveCaret });
    // The book turns only to the page where the caret lands; text moved
    // from under a caret elsewhere leaves the user where they are typing.
    if (!item.moveCaret || host.closed()) return;
    host.holdKeys(item.fromPage.id);
    if (rest?.moveCaret) return;
    host.requestFocus(page.id, item.blocks, caretAfterMoved(pageSchema(), item.html, item.blocks));
    await host.listHolds(page.id, at);
    await host.turnToSpread(spreadOfPage(page.pageNumber));
    if (!host.reduceMotion()) await sleep(QUEUE_TURN_WAIT_MS);
  }

  async function pass() {
    let failed = true;
    try {
      while (items.length) {
        // An undo or redo puts its pages back one after another; text moved
        // meanwhile (the user typed on a page it brought text back to) goes
        // on to the next page once that page is put back too, not before.
        await stepsApplied();
        const first = items[0];
        if (typeof first === 'function') {
          items.shift();
          await first();
        } else await step(first);
      }
      failed = false;
    } finally {
      running = false;
      host.topUpEvenPages();
      // An item whose text already left its page is never dropped.
      if (failed && items.length) retry = setTimeout(run, QUEUE_RETRY_MS);
    }
  }

  function run() {
    if (running) return;
    running = true;
    if (retry !== null) clearTimeout(retry);
    retry = null;
    // A failed pass keeps its items and runs again later: nothing is lost to report.
    host.track(pass()).catch(() => undefined);
  }

  /** Whether text cut off the page `pageId` still waits here. */
  const waitsFrom = (pageId: string) => items.some((queued) => cutFrom(queued, pageId));

  function push(item: OverflowItem) {
    items.push(item);
    run();
  }

  return {
    push,
    /** Runs `task` in its turn between the items. */
    task(task: QueueTask) {
      items.push(task);
      run();
    },
    /** Starts a pass when items wait (after the view closed, say). */
    resume() {
      if (items.length) run();
    },
    /**
     * Overflow for a page on screen: into its live `editor` at once, unless
     * text cut off the same page earlier still waits here. That text reads
     * after this one, so it lands first and this goes in front of it.
     */
    handOver(item: OverflowItem, editor: Editor) {
      if (waitsFrom(item.fromPage.id)) push(item);
      else receiveOverflow(editor, item.html, item.blocks, item.moveCaret);
    },
    waitsFrom,
    running: () => running,
    size: () => items.length,
  };
}

import type { Editor } from '@tiptap/core';
import { db } from '../../data/db';
import { prependOverflowToPage } from '../../data/movedText';
import { insertPage, loadPages } from '../../data/pages';
import type { Page } from '../../data/types';
import { caretAfterMoved, receiveOverflow } from '../../editor/pagination/flow';
import { pageSchema } from '../../editor/schema';
import { QUEUE_RETRY_MS, QUEUE_TURN_WAIT_MS } from './constants';

/// Text cut off the end of a page whose following page is not on screen.
export interface OverflowItem {
  fromPage: Page;
  html: string;
  blocks: number;
}

/// What the queue needs from the notebook view.
export interface OverflowQueueHost {
  notebookId: string;
  /// The live editor of a page on screen, null when it has none.
  liveEditor(pageId: string): Editor | null;
  /// Once the view has closed, items are still written, but nothing turns.
  closed(): boolean;
  reduceMotion(): boolean;
  /**
   * The receiving page takes the caret at `at`, right after the first
   * `blocks` moved blocks, once it is live.
   */
  requestFocus(pageId: string, blocks: number, at: number): void;
  /// Keys typed from now on wait for the receiving page.
  holdKeys(fromPageId: string): void;
  /// Settles once the view's page list shows the record written at `at`.
  listHolds(pageId: string, at: number): Promise<void>;
  /// Resolves once the turn has started (or was dropped).
  turnToSpread(spread: number): Promise<unknown>;
  topUpEvenPages(): void;
  track<T>(promise: Promise<T>): Promise<T>;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
export const spreadOfPage = (pageNumber: number) => Math.floor((pageNumber - 1) / 2);

/// The first-in first-out list of overflow for pages off screen, and the one
/// pass that works it off: each item lands at the start of the following
/// page (a new page when there is none) and the book turns there.
export function createOverflowQueue(host: OverflowQueueHost) {
  const items: OverflowItem[] = [];
  let running = false;
  let retry: ReturnType<typeof setTimeout> | null = null;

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
      if (host.liveEditor(next.id)) return { page: next, at: 0 };
      const at = Date.now();
      if (!(await prependOverflowToPage(next.id, item.html))) throw new Error('The page to continue on is gone.');
      return { page: next, at };
    });

  async function step(item: OverflowItem) {
    const { page, at } = await place(item);
    if (!at) {
      const editor = host.liveEditor(page.id);
      // Gone since the transaction looked: its record gets the text next round.
      if (!editor) return;
      items.shift();
      // The caret follows as on the queued path, unless the page has it already.
      receiveOverflow(editor, item.html, item.blocks, !editor.view.hasFocus());
      return;
    }
    items.shift();
    if (host.closed()) return;
    host.requestFocus(page.id, item.blocks, caretAfterMoved(pageSchema(), item.html, item.blocks));
    host.holdKeys(item.fromPage.id);
    await host.listHolds(page.id, at);
    await host.turnToSpread(spreadOfPage(page.pageNumber));
    if (!host.reduceMotion()) await sleep(QUEUE_TURN_WAIT_MS);
  }

  async function pass() {
    let failed = true;
    try {
      while (items.length) await step(items[0]);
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
    host.track(pass()).catch(() => undefined);
  }

  return {
    push(item: OverflowItem) {
      items.push(item);
      run();
    },
    /// Starts a pass when items wait (after the view closed, say).
    resume() {
      if (items.length) run();
    },
    running: () => running,
    size: () => items.length,
  };
}

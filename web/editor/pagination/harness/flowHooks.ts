import type { ChainedCommands, Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { pageSchema } from '../../../document/schema';
import {
  applyToSpreadSelection,
  deleteSpreadSelection,
  setSpreadSelection,
  spreadSelectionContent,
} from '../../spreadSelection';
import { flowDoc, type FlowPage } from '../flow';
import { joinSeparator } from '../joinRules';
import { contentBottom, measurePage } from '../measure';

/**
 * Bottom of the page's last block that shows something: the blank line a
 * page keeps after its last heading, list or table may hang below.
 */
function lastTextBottom(editor: Editor): number {
  const { doc } = editor.state;
  let index = doc.childCount - 1;
  while (index > 0 && doc.child(index).isTextblock && doc.child(index).content.size === 0) index--;
  const block = editor.view.dom.children[index];
  return block ? block.getBoundingClientRect().bottom : contentBottom(editor.view);
}

// The flow harness's pages and the hooks end-to-end tests drive it through.

export interface HarnessPage extends FlowPage {
  pageNumber: number;
}

export interface FlowStore {
  pages: HarnessPage[];
  editors: Map<string, Editor>;
  /** Text writes in order. */
  writes: { pageId: string; contentHTML: string }[];
  write(pageId: string, html: string): void;
  /**
   * Writes of pages not on screen run one after another, in the order they
   * were asked for, like transactions of the store.
   */
  writeLater(pageId: string, html: (present: string) => string): Promise<void>;
  writeIfUnchanged(pageId: string, expected: string, html: string): Promise<boolean>;
  /**
   * Runs once, just before the next conditional write looks at its record;
   * the writes after it wait while its promise is open.
   */
  beforeConditionalWrite: (() => void | Promise<void>) | null;
}

interface Controls {
  setLineSpacing(spacing: number): void;
  setZoom(zoom: number): void;
  setBare(html: string | null): void;
  reload(): void;
}

type SpreadCommand = 'bold' | 'bulletList' | 'emoji';
const SPREAD_COMMANDS: Record<SpreadCommand, (chain: ChainedCommands) => ChainedCommands> = {
  bold: (chain) => chain.setBold(),
  bulletList: (chain) => chain.toggleBulletList(),
  emoji: (chain) => chain.insertContent('😀'),
};

declare global {
  interface Window {
    flowHarness?: ReturnType<typeof hooks>;
  }
}

/**
 * The text of pages in order, a continuation joined to the paragraph it
 * continues as the flow joins them, white space folded.
 */
export function flowText(docs: PMNode[]): string {
  let text = '';
  let last = '';
  docs.forEach((doc, i) => {
    doc.forEach((block, _offset, n) => {
      const own = block.textBetween(0, block.content.size, '\n', ' ');
      if (i > 0 || n > 0) text += n === 0 && block.attrs.cont ? joinSeparator(last, own, block.attrs.cont) : '\n';
      text += own;
      last = own;
    });
  });
  return text.replace(/\s+/g, ' ').trim();
}

/**
 * Broken rules of the flow: a live page whose text runs more than a quarter
 * line past its column, a continuation mark anywhere but on a first block.
 */
export function flowViolations(pages: { editor: Editor | null; doc: PMNode }[]): string[] {
  const found: string[] = [];
  pages.forEach(({ editor, doc }, i) => {
    if (editor && !editor.isDestroyed) {
      const m = measurePage(editor.view)!;
      const over = lastTextBottom(editor) - m.limit;
      if (over > 0.5) found.push(`page ${i + 1} runs ${over.toFixed(1)} px past its limit`);
    }
    doc.descendants((node, pos) => {
      if (node.attrs.cont && pos !== 0) found.push(`page ${i + 1} has a continuation at ${pos}`);
    });
  });
  return found;
}

/** Caret and cross-page selection controls over the live pages. */
export function spreadHooks(editorAt: (index: number) => Editor) {
  return {
    /** Puts the caret at `pos` of a page (-1: its end) and focuses it. */
    caret(index: number, pos: number) {
      editorAt(index).commands.focus(pos < 0 ? 'end' : pos, { scrollIntoView: false });
    },
    /** Puts the caret right after the first occurrence of `text` on a page. */
    caretAfter(index: number, text: string) {
      const editor = editorAt(index);
      let at = -1;
      editor.state.doc.descendants((node, pos) => {
        const found = at < 0 && node.isText ? node.text!.indexOf(text) : -1;
        if (found >= 0) at = pos + found + text.length;
        return at < 0;
      });
      editor.commands.focus(at, { scrollIntoView: false });
    },
    /** Selects `from`..`to` of each listed page across the spread. */
    select(ranges: [number, number, number][]) {
      setSpreadSelection(ranges.map(([index, from, to]) => ({ editor: editorAt(index), from, to })));
    },
    content: () => spreadSelectionContent(),
    async deleteSelection(typed: string) {
      const editor = await deleteSpreadSelection();
      if (editor && typed) editor.commands.insertContent(typed);
    },
    apply: (command: SpreadCommand) => applyToSpreadSelection(SPREAD_COMMANDS[command]),
  };
}

export type SpreadHooks = ReturnType<typeof spreadHooks>;

function hooks(store: FlowStore, controls: Controls) {
  const editorAt = (index: number) => store.editors.get(store.pages[index].id)!;
  const docOf = (page: HarnessPage): PMNode => {
    const live = store.editors.get(page.id);
    return live && !live.isDestroyed ? live.state.doc : flowDoc(pageSchema(), page.contentHTML);
  };
  return {
    store,
    ...controls,
    editorAt,
    ...spreadHooks(editorAt),
    /** Loads the pages' text afresh and remounts both editors. */
    load(htmls: string[]) {
      store.pages = store.pages.map((page, i) => ({ ...page, contentHTML: htmls[i] ?? '<p></p>' }));
      store.writes = [];
      controls.reload();
    },
    text: () => flowText(store.pages.map(docOf)),
    violations: () => flowViolations(store.pages.map((page) => ({ editor: store.editors.get(page.id) ?? null, doc: docOf(page) }))),
    /** Every live page's record holds exactly what its editor shows. */
    savedMatches: () =>
      store.pages.every((page) => {
        const live = store.editors.get(page.id);
        return !live || live.isDestroyed || live.getHTML() === page.contentHTML;
      }),
    /** The index of the page holding the focus, -1 for none. */
    focused: () => store.pages.findIndex((p) => store.editors.get(p.id)?.view.hasFocus()),
  };
}

/** The harness's store and hooks, installed on the window. */
export function installFlowHooks(controls: Controls): FlowStore {
  const store: FlowStore = {
    pages: [1, 2, 3].map((n) => ({ id: `page-${n}`, pageNumber: n, contentHTML: '<p></p>' })),
    editors: new Map(),
    writes: [],
    beforeConditionalWrite: null,
    write(pageId, html) {
      store.pages = store.pages.map((p) => (p.id === pageId ? { ...p, contentHTML: html } : p));
      store.writes.push({ pageId, contentHTML: html });
    },
    writeLater(pageId, html) {
      return later(() => store.write(pageId, html(present(pageId))));
    },
    writeIfUnchanged(pageId, expected, html) {
      return later(async () => {
        const before = store.beforeConditionalWrite;
        store.beforeConditionalWrite = null;
        await before?.();
        if (present(pageId) !== expected) return false;
        store.write(pageId, html);
        return true;
      });
    },
  };
  const present = (pageId: string) => store.pages.find((p) => p.id === pageId)?.contentHTML ?? '';
  let chain: Promise<unknown> = Promise.resolve();
  function later<T>(job: () => T | Promise<T>): Promise<T> {
    const done = chain.then(() => new Promise<T>((resolve) => setTimeout(() => resolve(job()), 0)));
    chain = done.catch(() => {});
    return done;
  }
  window.flowHarness = hooks(store, controls);
  return store;
}

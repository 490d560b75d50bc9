import { resetStore } from '../../test/fakeIndexedDb';
import { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import { TextSelection, type Transaction } from '@tiptap/pm/state';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { db } from '../../data/db';
import {
  attachPageEditor,
  canUndoRedo,
  clearUndoJournal,
  detachPageEditor,
  redoLatest,
  setPageOpener,
  trackEditorHistory,
  undoLatest,
} from '../../undo/journal';
import { prependOverflowAndFit, prependOverflowToPage } from './overflowIntoRecord';
import { insertPage } from '../../data/pages';
import { replacePageText } from '../../data/pageText';
import { registerLiveEditor } from '../liveEditors';
import { pageExtensions } from '../pageExtensions';
import { pageSchema } from '../../document/schema';
import { META_NO_FLOW } from './constants';
import { laidOutEditor, removeLaidOut } from './fakeLayout';
import { checkOverflow, flowDoc, joinFromNext, pullAfterChange, pullDue, pullOnOpen, receiveOverflow, type PageFlow } from './flow';
import { flowText } from './harness/flowHooks';
import { seededRandom } from '../../test/seededRandom';
import { createOverflowQueue } from '../../screens/notebook/overflowQueue';

// Two live pages and a third kept only as a record, with the real flow
// functions on a laid-out page of ROWS lines of WIDTH characters and the
// real journal on fake-indexeddb. Typing, Enter and Backspace at random
// places, with undos and redos in between, must leave undo-all giving back
// the text before the first step and redo-all the text before the undos.

const ROWS = 6;
const WIDTH = 24;

interface Spread {
  editors: Editor[];
  flows: PageFlow[];
  storedId: string;
  ids: string[];
  /** Runs the flow as the page editors do after each change, until it rests. */
  settle: () => Promise<void>;
  text: () => Promise<string>;
  /** Saves live page `i` and closes its editor, as a turn away does. */
  close: (i: number) => Promise<void>;
  /** A new editor of live page `i` from its record, as a turn back makes. */
  open: (i: number) => Promise<Editor>;
}

const live: Editor[] = [];

async function spread(htmls: string[]): Promise<Spread> {
  const pages = [];
  for (const html of htmls) {
    const page = await insertPage('nb');
    await db.pages.update(page.id, { contentHTML: html });
    pages.push({ ...page, contentHTML: html });
  }
  const ids = pages.map((p) => p.id);
  const storedId = ids[2];
  // What a frame after each change would run, in order (the page flow hook).
  const frames: (() => void)[] = [];
  const editors: Editor[] = [];
  const unregisters: (() => void)[] = [];
  const make = (i: number, html: string) => {
    const editor = laidOutEditor(
      (element) => new Editor({ element, extensions: pageExtensions(), content: html, parseOptions: { preserveWhitespace: true } }),
      ROWS,
      WIDTH,
    );
    live.push(editor);
    editors[i] = editor;
    unregisters[i] = registerLiveEditor(ids[i], editor);
    attachPageEditor(ids[i], editor);
    let size = editor.state.doc.content.size;
    editor.on('update', ({ transaction }: { transaction: Transaction }) => {
      trackEditorHistory(ids[i], editor);
      const now = editor.state.doc.content.size;
      if (transaction.getMeta(META_NO_FLOW)) {
        size = now;
        return;
      }
      if (pullDue(editor, transaction, now < size)) frames.push(() => pullAfterChange(editor, flows[i]));
      size = now;
      frames.push(() => checkOverflow(editor, flows[i]));
    });
    return editor;
  };
  [0, 1].forEach((i) => make(i, htmls[i]));
  let storedHtml = htmls[2];
  const flows: PageFlow[] = [0, 1].map((i) => ({
    page: { id: ids[i], contentHTML: '' },
    onOverflow: (_from, html, blocks, moveCaret) => {
      if (i === 0) receiveOverflow(editors[1], html, blocks, moveCaret);
      else void prependOverflowToPage(storedId, html);
    },
    getNext: () =>
      i === 0
        ? { page: { id: ids[1], contentHTML: editors[1].getHTML() }, editor: editors[1] }
        : { page: { id: storedId, contentHTML: storedHtml }, editor: null },
    writePageText: (id, expected, html) => replacePageText(id, expected, html),
  }));
  const readStored = async () => (storedHtml = (await db.pages.get(storedId))!.contentHTML);
  const settle = async () => {
    for (let round = 0; round < 200; round++) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      await readStored();
      const frame = frames.shift();
      if (!frame) {
        await new Promise((resolve) => setTimeout(resolve, 5));
        if (frames.length === 0) return;
        continue;
      }
      frame();
    }
    throw new Error('the flow never came to rest');
  };
  const text = async () => {
    await readStored();
    const shown = await Promise.all(
      [0, 1].map(async (i) =>
        editors[i].isDestroyed ? flowDoc(pageSchema(), (await db.pages.get(ids[i]))!.contentHTML) : editors[i].state.doc,
      ),
    );
    return flowText([...shown, flowDoc(pageSchema(), storedHtml)]);
  };
  const close = async (i: number) => {
    await db.pages.update(ids[i], { contentHTML: editors[i].getHTML() });
    detachPageEditor(ids[i], editors[i]);
    unregisters[i]();
    live.splice(live.indexOf(editors[i]), 1);
    removeLaidOut(editors[i]);
  };
  const open = async (i: number) => make(i, (await db.pages.get(ids[i]))!.contentHTML);
  return { editors, flows, storedId, ids, settle, text, close, open };
}

beforeEach(async () => {
  await resetStore();
  clearUndoJournal();
  setPageOpener(null);
});

afterEach(() => {
  live.splice(0).forEach(removeLaidOut);
});

/** A place for the caret: inside a random paragraph, at a word boundary. */
function somewhere(editor: Editor, rnd: () => number): number {
  const places: number[] = [];
  editor.state.doc.forEach((block, offset) => {
    if (!block.isTextblock) return;
    const text = block.textContent;
    places.push(offset + 1 + text.length);
    for (const m of text.matchAll(/ /g)) places.push(offset + 1 + m.index + 1);
    if (!text.length || rnd() < 0.2) places.push(offset + 1);
  });
  return places[Math.floor(rnd() * places.length)];
}

function at(editor: Editor, pos: number) {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
}

async function drain(step: () => Promise<boolean>, s: Spread) {
  let n = 0;
  while (await step()) {
    await s.settle();
    if (++n > 1000) throw new Error("never ends");
  }
}

async function run(seed: number, actions: number) {
  const rnd = seededRandom(seed);
  const s = await spread(['<p>first page</p>', '<p>second page</p>', '<p>third page</p>']);
  const { editors } = s;
  const start = await s.text();
  let word = 0;
  for (let i = 0; i < actions; i++) {
    const which = rnd() < 0.6 ? 0 : 1;
    const editor = editors[which];
    const roll = rnd();
    if (roll < 0.6) {
      const pos = somewhere(editor, rnd);
      at(editor, pos);
      const before = editor.state.doc.resolve(pos).parentOffset > 0 ? editor.state.doc.textBetween(pos - 1, pos) : '';
      const text = before === '' || before === ' ' ? `w${word++} ` : ` w${word++}`;
      editor.view.dispatch(editor.state.tr.insertText(text));
    } else if (roll < 0.72) {
      at(editor, somewhere(editor, rnd));
      editor.commands.splitBlock();
    } else if (roll < 0.85) {
      const pos = somewhere(editor, rnd);
      at(editor, pos);
      // At the start of the first page Backspace does nothing.
      if (pos === 1) {
        if (which === 1) joinFromNext(editors[0], s.flows[0]);
      } else {
        editor.commands.joinBackward() || editor.commands.deleteRange({ from: pos - 1, to: pos });
      }
    } else if (roll < 0.93) {
      await undoLatest();
    } else {
      await redoLatest();
    }
    if (rnd() < 0.5) editor.view.dispatch(closeHistory(editor.state.tr));
    await s.settle();
  }
  await drain(redoLatest, s);
  const tip = await s.text();
  await drain(undoLatest, s);
  const undone = await s.text();
  await drain(redoLatest, s);
  const redone = await s.text();
  return { start, tip, undone, redone };
}

/** Types `text` at the end of the page's last paragraph, then lets the flow run. */
async function typeAtEnd(s: Spread, index: number, text: string) {
  const editor = s.editors[index];
  at(editor, editor.state.doc.content.size - 1);
  editor.view.dispatch(editor.state.tr.insertText(text));
  await s.settle();
}

/**
 * The notebook view's queue of overflow over the spread's pages, with the
 * live pages on screen when `live`; it writes records and never turns.
 */
function viewQueue(s: Spread, live: boolean) {
  return createOverflowQueue({
    notebookId: 'nb',
    paper: () => null,
    liveEditor: (id) => (live ? (s.editors[s.ids.indexOf(id)] ?? null) : null),
    closed: () => true,
    reduceMotion: () => true,
    requestFocus: () => undefined,
    holdKeys: () => undefined,
    listHolds: async () => undefined,
    turnToSpread: async () => true,
    topUpEvenPages: () => undefined,
    track: (promise) => promise,
  });
}

/** Settles once the queue has landed everything it held. */
const queueDone = (queue: ReturnType<typeof viewQueue>) =>
  vi.waitFor(() => expect(queue.running() || queue.size() > 0).toBe(false));

const full = (tag: string) => Array.from({ length: ROWS }, (_, i) => `<p>${tag}${i}</p>`).join('');

describe('a move between pages is one step with the typing that caused it', () => {
  it.each([
    ['onto the live next page', 0, (s: Spread) => s.editors[1].getText()],
    ['onto a page kept only as a record', 1, async (s: Spread) => (await db.pages.get(s.storedId))!.contentHTML],
  ] as const)('%s: undo takes the word back from there, redo puts it there again', async (_name, index, next) => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    const before = await s.text();
    await typeAtEnd(s, index, ' typed and more words here');
    const tip = await s.text();
    expect(await next(s)).toContain('here');
    expect(await undoLatest()).toBe(true);
    await s.settle();
    expect(await s.text()).toBe(before);
    expect(await next(s)).not.toContain('here');
    expect(await redoLatest()).toBe(true);
    await s.settle();
    expect(await s.text()).toBe(tip);
    expect(await redoLatest()).toBe(false);
  });

  it('forgets the redo of moved text on the next page once the page it came from has a new step', async () => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    await typeAtEnd(s, 1, ' typed and more words here');
    expect(await undoLatest()).toBe(true);
    await s.settle();
    await typeAtEnd(s, 1, '!');
    const text = await s.text();
    expect(await redoLatest()).toBe(false);
    expect(await s.text()).toBe(text);
    expect((await db.pages.get(s.storedId))!.contentHTML).toBe('<p>c</p>');
  });

  it('stops a redo that cannot put the moved text back, keeping it for later and the record as it is', async () => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    await typeAtEnd(s, 1, ' typed and more words here');
    expect(await undoLatest()).toBe(true);
    await s.settle();
    const changed = '<p>written elsewhere</p>';
    const stored = (await db.pages.get(s.storedId))!.contentHTML;
    await db.pages.update(s.storedId, { contentHTML: changed });
    expect(await redoLatest()).toBe(false);
    expect((await db.pages.get(s.storedId))!.contentHTML).toBe(changed);
    expect(s.editors[1].getText()).not.toContain('typed');
    expect(canUndoRedo('redo')).toBe(true);
    await db.pages.update(s.storedId, { contentHTML: stored });
    expect(await redoLatest()).toBe(true);
    await s.settle();
    expect((await db.pages.get(s.storedId))!.contentHTML).toContain('here');
  });

  it('skips an Enter whose blank line a join took away, then redoes the join alone', async () => {
    const s = await spread(['<p>first</p>', '<p>second page</p>', '<p>third page</p>']);
    const [first, second] = s.editors;
    at(first, first.state.doc.content.size - 1);
    first.commands.splitBlock();
    first.view.dispatch(closeHistory(first.state.tr));
    await s.settle();
    const before = await s.text();
    // Backspace at the start of the second page drops the blank last line
    // outside the history: the Enter that made it has nothing left to undo.
    at(second, 1);
    joinFromNext(first, s.flows[0]);
    await s.settle();
    const joined = await s.text();
    expect(first.getText()).toContain('second');
    await drain(undoLatest, s);
    expect(await s.text()).toBe(before);
    await drain(redoLatest, s);
    expect(await s.text()).toBe(joined);
    expect(canUndoRedo('redo')).toBe(false);
  });
});

// A move that runs on over pages off screen lands there a moment after its
// cut, through the notebook view's queue: the user may type, or undo, in
// between. Undo and redo still take each word back from where it went and
// put it there again, and no word is ever in two pages.
describe('a move whose last part lands after the user went on', () => {
  /** Words found in more than one place of `text`. */
  const twice = (text: string) => {
    const words = text.split(/\s+/).filter(Boolean);
    return words.filter((w, i) => words.indexOf(w) !== i);
  };

  it('undoes typing on one of its pages that came before its last part, then the move whole', async () => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    const start = await s.text();
    // The second page's overflow waits, as queued text for a page off screen does.
    const queued: string[] = [];
    s.flows[1].onOverflow = (_from, html) => void queued.push(html);
    await typeAtEnd(s, 0, ' typed and more words here');
    expect(queued).toHaveLength(1);
    await typeAtEnd(s, 1, '!');
    const typed = await s.text();
    await prependOverflowToPage(s.storedId, queued[0]);
    const tip = await s.text();
    expect(twice(tip)).toEqual([]);

    expect(await undoLatest()).toBe(true);
    await s.settle();
    expect(await s.text()).toBe(tip.replace('!', ''));
    await drain(undoLatest, s);
    expect(await s.text()).toBe(start);
    await drain(redoLatest, s);
    expect(await s.text()).toBe(tip);
    expect(typed).not.toBe(tip);
  });

  it('leaves a move as it is when the user typed on one of its pages while the undo waited for it', async () => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    const start = await s.text();
    await typeAtEnd(s, 0, ' typed and more words here');
    const tip = await s.text();
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let asked!: () => void;
    const opening = new Promise<void>((resolve) => (asked = resolve));
    setPageOpener(async () => {
      asked();
      await gate;
    });
    const undone = undoLatest();
    await opening;
    await typeAtEnd(s, 1, '!');
    const typed = await s.text();
    release();
    expect(await undone).toBe(false);
    expect(await s.text()).toBe(typed);
    setPageOpener(null);
    expect(await undoLatest()).toBe(true);
    await s.settle();
    expect(await s.text()).toBe(tip);
    await drain(undoLatest, s);
    expect(await s.text()).toBe(start);
    await drain(redoLatest, s);
    expect(await s.text()).toBe(typed);
  });

  it('waits for the rest that a page off screen handed on before an undo takes the move back', async () => {
    const s = await spread([full('a'), full('b'), '<p>c0</p><p>c1</p>']);
    const fourth = await insertPage('nb');
    const start = await s.text();
    const stored = async (id: string) => (await db.pages.get(id))!.contentHTML;
    // The page off screen keeps its first line and hands the rest on to the
    // page after it, which the queue writes a moment later; the user's undo
    // comes while the first write is still out.
    let undone: Promise<boolean> | undefined;
    let handedOn: Promise<unknown> | undefined;
    s.flows[1].onOverflow = (_from, html) => {
      const written = prependOverflowAndFit(s.storedId, html, (_page, joined) => {
        const box = document.createElement('div');
        box.innerHTML = joined;
        const first = box.firstElementChild!;
        first.remove();
        const blocks = box.childElementCount;
        if (blocks === 0) return null;
        return { keep: first.outerHTML, rest: { html: box.innerHTML, blocks, cut: 0, moveCaret: false, handOver: true, caretBlocks: blocks } };
      });
      handedOn = written.then(
        (placed) =>
          new Promise((resolve) => setTimeout(() => resolve(placed?.rest && prependOverflowToPage(fourth.id, placed.rest.html)), 30)),
      );
      undone = undoLatest();
    };
    await typeAtEnd(s, 0, ' typed and more words here');
    expect(await undone).toBe(true);
    await handedOn;
    await s.settle();
    expect(await s.text()).toBe(start);
    expect(await stored(fourth.id)).toBe('');
    expect(await redoLatest()).toBe(true);
    await s.settle();
    const redone = (await s.text()) + ' ' + flowText([flowDoc(pageSchema(), await stored(fourth.id))]);
    expect(twice(redone)).toEqual([]);
    expect(redone).toContain('c1');
  });

  it('puts text cut while an undo puts pages off screen back onto them only after the undo', async () => {
    const s = await spread([full('a'), full('b'), '<p>c0</p><p>c1</p>']);
    const fourth = await insertPage('nb');
    const stored = async (id: string) => (await db.pages.get(id))!.contentHTML;
    const allText = async () => `${await s.text()} ${flowText([flowDoc(pageSchema(), await stored(fourth.id))])}`;
    // The page off screen keeps its first line and hands the rest on to the
    // page after it: the move's undo puts two records back, one after the other.
    let handedOn: Promise<unknown> = Promise.resolve();
    s.flows[1].onOverflow = (_from, html) => {
      handedOn = prependOverflowAndFit(s.storedId, html, (_page, joined) => {
        const box = document.createElement('div');
        box.innerHTML = joined;
        const first = box.firstElementChild!;
        first.remove();
        const blocks = box.childElementCount;
        return { keep: first.outerHTML, rest: { html: box.innerHTML, blocks, cut: 0, moveCaret: false, handOver: true, caretBlocks: blocks } };
      }).then((placed) => placed?.rest && prependOverflowToPage(fourth.id, placed.rest.html));
    };
    await typeAtEnd(s, 0, ' typed and more words here');
    await handedOn;
    await s.settle();
    expect(await allText()).toContain('typed');
    expect(await stored(fourth.id)).toContain('c1');

    // From now on the second page's overflow goes through the notebook
    // view's queue, and the user types on it right after the undo brought
    // its lines back, while the records off screen are still being put back.
    const queue = viewQueue(s, false);
    const from = (await db.pages.get(s.ids[1]))!;
    s.flows[1].onOverflow = (_from, html, blocks, moveCaret) => queue.push({ fromPage: from, html, blocks, moveCaret });
    const second = s.editors[1];
    const typeDuringUndo = ({ transaction }: { transaction: Transaction }) => {
      if (!transaction.getMeta(META_NO_FLOW)) return;
      second.off('transaction', typeDuringUndo);
      queueMicrotask(() => {
        at(second, second.state.doc.content.size - 1);
        second.view.dispatch(second.state.tr.insertText(' xray yankee zulu quebec romeo'));
        checkOverflow(second, s.flows[1]);
      });
    };
    second.on('transaction', typeDuringUndo);
    expect(await undoLatest()).toBe(true);
    await queueDone(queue);
    await s.settle();
    const after = await allText();
    expect(twice(after)).toEqual([]);
    expect(after).not.toContain('typed');
    expect(after).toContain('zulu');
    expect(await stored(fourth.id)).toBe('');
  });

  it('lands text a page cut off while its earlier overflow still waited in front of that overflow', async () => {
    const s = await spread([full('a'), full('b'), '<p>c</p>']);
    const [first, second] = s.editors;
    const queue = viewQueue(s, true);
    // The queue is busy, and the first overflow waits there, as when the
    // page after was off screen or the book was turning to it.
    let release!: () => void;
    queue.task(() => new Promise<void>((resolve) => (release = resolve)));
    const from = (await db.pages.get(s.ids[0]))!;
    let earlier = '';
    s.flows[0].onOverflow = (_from, html, blocks, moveCaret) => {
      earlier = html;
      queue.push({ fromPage: from, html, blocks, moveCaret });
    };
    await typeAtEnd(s, 0, ' one two three four five six');
    expect(earlier).toContain('six');
    // The page after is on screen now, and the page cuts again before its
    // first overflow has landed: what it cuts now reads before that.
    s.flows[0].onOverflow = (_from, html, blocks, moveCaret) => queue.handOver({ fromPage: from, html, blocks, moveCaret }, second);
    const typed = ' seven eight nine ten eleven';
    const end = first.state.doc.content.size - 1;
    const inOrder = flowText([
      first.state.apply(first.state.tr.insertText(typed, end)).doc,
      flowDoc(pageSchema(), earlier),
      second.state.doc,
      flowDoc(pageSchema(), (await db.pages.get(s.storedId))!.contentHTML),
    ]);
    await typeAtEnd(s, 0, typed);
    release();
    await queueDone(queue);
    await s.settle();
    expect(await s.text()).toBe(inOrder);
    const tip = await s.text();
    await drain(undoLatest, s);
    expect(await s.text()).toBe(flowText([flowDoc(pageSchema(), full('a')), flowDoc(pageSchema(), full('b')), flowDoc(pageSchema(), '<p>c</p>')]));
    await drain(redoLatest, s);
    expect(await s.text()).toBe(tip);
  });
});

// The notebook view pulls text back a moment after a page's editor opens.
// When an undo or redo opened the page, that pull comes between the steps
// of an undo-all or redo-all, on a page that still has steps to redo.
describe('a page opened by an undo or a redo', () => {
  // The first page is two lines short and the second begins with text moved
  // there earlier: a pull on opening brings it back.
  const roomBeforeMoved = [
    '<p>a0</p><p>a1</p><p>a2</p><p>a3</p>',
    '<p data-ovf="1">moved one</p><p data-ovf="1">moved two</p><p>b0</p>',
    '<p>c</p>',
  ];

  it.each([
    ['an undo', 'undo'],
    ['a redo', 'redo'],
  ] as const)('keeps its steps to redo when its opening pull comes after %s', async (_name, opensIt) => {
    const s = await spread(roomBeforeMoved);
    const start = await s.text();
    await typeAtEnd(s, 0, ' w0');
    expect(pullOnOpen(s.editors[0], s.flows[0])).toBe(true);
    await s.settle();
    await typeAtEnd(s, 0, ' w1');
    const tip = await s.text();
    setPageOpener(async (id) => {
      if (id === s.ids[0] && s.editors[0].isDestroyed) await s.open(0);
    });
    if (opensIt === 'undo') await s.close(0);
    await drain(undoLatest, s);
    expect(await s.text()).toBe(start);
    if (opensIt === 'redo') {
      await s.close(0);
      expect(await redoLatest()).toBe(true);
      await s.settle();
    }
    expect(s.editors[0].isDestroyed).toBe(false);
    // The opening pull, due a moment after the page opened.
    pullOnOpen(s.editors[0], s.flows[0]);
    await s.settle();
    await drain(redoLatest, s);
    expect(await s.text()).toBe(tip);
    expect(canUndoRedo('redo')).toBe(false);
  });

  it('pulls on the page’s next change instead, in the step of that change', async () => {
    const s = await spread(roomBeforeMoved);
    await typeAtEnd(s, 0, ' w0');
    expect(await undoLatest()).toBe(true);
    expect(pullOnOpen(s.editors[0], s.flows[0])).toBe(false);
    await s.settle();
    expect(s.editors[1].getText()).toContain('moved one');
    await typeAtEnd(s, 0, ' w1');
    expect(s.editors[0].getText()).toContain('a3 w1\n\nmoved one\n\nmoved two');
    expect(s.editors[1].getText()).toBe('b0');
    expect(canUndoRedo('redo')).toBe(false);
    expect(await undoLatest()).toBe(true);
    await s.settle();
    expect(s.editors[0].getText()).toBe('a0\n\na1\n\na2\n\na3');
    expect(s.editors[1].getText()).toContain('moved one');
  });
});

// FLOW_SEEDS (separated by commas or spaces) and FLOW_ACTIONS run other and
// longer sequences instead. Seed 191 over 90 actions once lost its redo to
// an editor event that a change outside the history had emptied.
describe('undo and redo over text moved between pages', () => {
  const actions = Number(process.env.FLOW_ACTIONS ?? 60);
  const runs: [number, number][] = process.env.FLOW_SEEDS
    ? process.env.FLOW_SEEDS.split(/[\s,]+/).filter(Boolean).map((seed) => [Number(seed), actions])
    : [...[1, 2, 3, 4, 5, 6, 7, 8].map((seed): [number, number] => [seed, actions]), [191, 90]];
  it.each(runs)('gives back every word in place, seed %i over %i actions', async (seed, actions) => {
    const { start, tip, undone, redone } = await run(seed, actions);
    expect(undone, `undo-all, seed ${seed}`).toBe(start);
    expect(redone, `redo-all, seed ${seed}`).toBe(tip);
  }, actions * 3000);
});

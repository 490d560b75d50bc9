import { resetStore } from '../test/fakeIndexedDb';
import { Editor, type Extensions } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import StarterKit from '@tiptap/starter-kit';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { META_RESTORED_EVENT } from './constants';
import { db } from '../data/db';
import {
  adoptPageText,
  attachPageEditor,
  canUndoRedo,
  clearUndoJournal,
  detachPageEditor,
  newStepDropsRedo,
  recordInkUndo,
  recordStoredText,
  redoLatest,
  registerInkUndo,
  runAsUndoGroup,
  setPageOpener,
  trackEditorHistory,
  undoLatest,
  undoLatestOfKind,
  unregisterInkUndo,
} from './journal';
import { registerLiveEditor } from '../editor/liveEditors';
import { pageExtensions } from '../editor/pageExtensions';
import { chainObjectEdits } from '../data/objectChain';
import { insertPage, makeShape, makeStickyNote } from '../data/pages';
import { modifyPageObjects, updateObjectsAcrossPages, updatePageMeta, updatePageObjects } from './pageEdits';
import type { Page, PageMetaChanges } from '../data/types';

let clock = 1_000_000;
function advance(ms: number) {
  clock += ms;
  vi.setSystemTime(clock);
}

const editors = new Set<Editor>();
const unregisters = new Map<Editor, () => void>();

/** A page editor as the page component wires it to the journal. */
function openEditor(pageId: string, html: string, extensions: Extensions = [StarterKit]): Editor {
  const element = document.createElement('div');
  document.body.append(element);
  const editor = new Editor({ element, extensions, content: html });
  editor.on('update', () => trackEditorHistory(pageId, editor));
  unregisters.set(editor, registerLiveEditor(pageId, editor));
  attachPageEditor(pageId, editor);
  editors.add(editor);
  return editor;
}

function closeEditor(pageId: string, editor: Editor) {
  detachPageEditor(pageId, editor);
  unregisters.get(editor)?.();
  editor.destroy();
  editors.delete(editor);
}

/** Types at the end and closes the history group, so each call is one step. */
function type(editor: Editor, text: string) {
  editor.view.dispatch(editor.state.tr.insertText(text, editor.state.doc.content.size - 1));
  editor.view.dispatch(closeHistory(editor.state.tr));
}

const stored = async (id: string) => (await db.pages.get(id)) as Page;

async function undoAll(): Promise<number> {
  let n = 0;
  while (await undoLatest()) n++;
  return n;
}

let left: Page;
let right: Page;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  advance(1000);
  await resetStore();
  clearUndoJournal();
  setPageOpener(null);
  left = await insertPage('nb');
  right = await insertPage('nb');
});

afterEach(() => {
  for (const editor of editors) editor.destroy();
  editors.clear();
  for (const unregister of unregisters.values()) unregister();
  unregisters.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('one sequence over all pages', () => {
  it('undoes newest first across pages and redoes in the order first made', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    const restored: unknown[] = [];
    const onRestored = (e: Event) => restored.push((e as CustomEvent).detail);
    window.addEventListener(META_RESTORED_EVENT, onRestored);

    type(a, '1');
    await updatePageMeta(right.id, { title: 'Trip' }, true);
    type(a, '2');
    expect(canUndoRedo('undo')).toBe(true);
    expect(canUndoRedo('redo')).toBe(false);

    expect(await undoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A1</p>');
    expect((await stored(right.id)).title).toBe('Trip');
    expect(await undoLatest()).toBe(true);
    expect((await stored(right.id)).title).toBe('');
    expect(restored).toEqual([{ pageId: right.id, snap: expect.objectContaining({ title: '' }) }]);
    expect(await undoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A</p>');
    expect(await undoLatest()).toBe(false);

    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A1</p>');
    expect((await stored(right.id)).title).toBe('');
    expect(await redoLatest()).toBe(true);
    expect((await stored(right.id)).title).toBe('Trip');
    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A12</p>');
    expect(await redoLatest()).toBe(false);
    window.removeEventListener(META_RESTORED_EVENT, onRestored);
  });

  it('has nothing to undo when empty, and a new step empties only its own page’s redo side', async () => {
    expect(canUndoRedo('undo')).toBe(false);
    expect(await undoLatest()).toBe(false);

    const a = openEditor(left.id, '<p>A</p>');
    await updatePageMeta(right.id, { title: 'B' });
    type(a, '1');
    await undoAll();
    type(a, 'x');
    expect(await redoLatest()).toBe(true);
    expect((await stored(right.id)).title).toBe('B');
    expect(await redoLatest()).toBe(false);
  });
});

describe('page details', () => {
  // Each row: the edits as [ms since the previous edit, changes, coalesce].
  it.each([
    ['a burst of title keys', [[0, { title: 'T' }, true], [1000, { title: 'Ti' }, true], [1100, { title: 'Tit' }, true]], 1],
    ['a pause of 1200 ms', [[0, { title: 'T' }, true], [1200, { title: 'Ti' }, true]], 2],
    ['another field', [[0, { title: 'T' }, true], [100, { tags: ['x'] }, true]], 2],
    ['removing the date right after typing it', [[0, { date: '2026-01-02' }, true], [100, { showDate: false, date: '' }, false]], 2],
    ['removals, which never merge', [[0, { showTitle: false, title: '' }, false], [100, { showTitle: false, title: '' }, false]], 2],
  ] as [string, [number, PageMetaChanges, boolean][], number][])('%s', async (_name, edits, steps) => {
    for (const [gap, changes, coalesce] of edits) {
      advance(gap);
      await updatePageMeta(left.id, changes, coalesce);
    }
    expect(await undoAll()).toBe(steps);
    const page = await stored(left.id);
    expect([page.title, page.date, page.tags, page.showDate, page.showTitle]).toEqual([left.title, left.date, [], true, true]);
  });

  it('starts a new step when another step of the page came between', async () => {
    await updatePageMeta(left.id, { title: 'T' }, true);
    await updatePageObjects(left, { shapes: [makeShape('star', 0, 0, 10, 10, '#000')] });
    advance(100);
    await updatePageMeta(left.id, { title: 'Ti' }, true);
    expect(await undoAll()).toBe(3);
  });
});

describe('kept editor history', () => {
  it('survives the editor closing: undo turns back to the page and reverts its newest text', async () => {
    let a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    type(a, '2');
    await updatePageMeta(right.id, { title: 'B' });
    const html = a.getHTML();
    closeEditor(left.id, a);
    let onScreen = false;

    const opened: string[] = [];
    setPageOpener(async (pageId) => {
      opened.push(pageId);
      if (pageId === left.id && !onScreen) {
        a = openEditor(left.id, html);
        onScreen = true;
      }
    });
    expect(await undoLatest()).toBe(true);
    expect(await undoLatest()).toBe(true);
    expect(opened).toEqual([right.id, left.id]);
    expect(onScreen).toBe(true);
    expect(a.getHTML()).toBe('<p>A1</p>');
    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A12</p>');
    expect(await undoAll()).toBe(2);
    expect(a.getHTML()).toBe('<p>A</p>');
  });

  it('keeps only the newest 60 text steps of a closed editor', async () => {
    const a = openEditor(left.id, '<p></p>');
    for (let i = 0; i < 65; i++) type(a, 'x');
    const html = a.getHTML();
    closeEditor(left.id, a);
    const b = openEditor(left.id, html);
    expect(await undoAll()).toBe(60);
    expect(b.getText()).toBe('xxxxx');
  });

  it('drops the text steps when the page changed while closed, keeping the others', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    await updatePageMeta(left.id, { title: 'T' });
    closeEditor(left.id, a);
    const b = openEditor(left.id, '<p>A1 and text that flowed in</p>');
    expect(await undoAll()).toBe(1);
    expect(b.getHTML()).toBe('<p>A1 and text that flowed in</p>');
    expect((await stored(left.id)).title).toBe('');
  });

  it('puts the shown text back and drops the text steps when the replay fails', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    type(a, '2');
    await updatePageMeta(left.id, { title: 'T' });
    const html = a.getHTML();
    closeEditor(left.id, a);

    // The new editor fails half-way through the replay.
    const element = document.createElement('div');
    const b = new Editor({ element, extensions: [StarterKit], content: html });
    editors.add(b);
    const dispatch = b.view.dispatch.bind(b.view);
    let calls = 0;
    b.view.dispatch = (tr) => {
      if (++calls === 2) throw new Error('engine failure');
      dispatch(tr);
    };
    unregisters.set(b, registerLiveEditor(left.id, b));
    attachPageEditor(left.id, b);
    b.view.dispatch = dispatch;

    expect(b.getHTML()).toBe('<p>A12</p>');
    expect(await undoAll()).toBe(1);
    expect(b.getHTML()).toBe('<p>A12</p>');
  });

  it('survives a page turn with styled text, whose reload reads unset styles as empty', async () => {
    const a = openEditor(left.id, '<p>red plain</p>', pageExtensions());
    a.commands.setTextSelection({ from: 1, to: 4 });
    a.commands.setColor('#ff0000');
    a.view.dispatch(closeHistory(a.state.tr));
    type(a, '1');
    const html = a.getHTML();
    closeEditor(left.id, a);
    const b = openEditor(left.id, html, pageExtensions());
    expect(await undoAll()).toBe(2);
    expect(b.getHTML()).toBe('<p>red plain</p>');
  });

  it('follows the history when it discards its oldest events', async () => {
    const a = openEditor(left.id, '<p></p>');
    for (let i = 0; i < 121; i++) type(a, 'x');
    expect(await undoAll()).toBe(100);
    expect(a.getText()).toBe('x'.repeat(21));
  });
});

describe('groups', () => {
  it('undoes a group in one step and redoes it in the order first made', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '0');
    const shape = makeShape('star', 1, 2, 30, 30, '#000');
    await runAsUndoGroup(async (inGroup) => {
      type(a, '1');
      await updatePageMeta(right.id, { title: 'B' });
      // After a wait, only through the group's own door.
      await inGroup(() => runAsUndoGroup(() => updatePageObjects(right, { shapes: [shape] })));
    });

    expect(await undoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A0</p>');
    expect(await stored(right.id)).toMatchObject({ title: '', shapes: [] });
    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A01</p>');
    expect(await stored(right.id)).toMatchObject({ title: 'B', shapes: [shape] });
    expect(await redoLatest()).toBe(false);
    expect(await undoAll()).toBe(2);
  });

  it('closes the group when its function throws', async () => {
    await expect(
      runAsUndoGroup(async () => {
        await updatePageMeta(left.id, { title: 'T' });
        throw new Error('failed');
      }),
    ).rejects.toThrow('failed');
    await updatePageMeta(right.id, { title: 'B' });
    expect(await undoAll()).toBe(2);
  });

  // A group waits on the store (the placed picture of a picture put in line
  // is taken off only after the object edits queued before it); whatever
  // the user does meanwhile on another page is a step of its own.
  it.each([
    ['a sticky note saved on the other page', () => updatePageObjects(right, { shapes: [makeStickyNote(1, 1, '#fe8')] })],
    ['a stroke drawn on the other page', async () => recordInkUndo(right.id)],
    ['typing on the other page', async () => type(openEditor(right.id, '<p>B</p>'), 'typed')],
  ])('leaves %s while the group waits out of the group', async (_name, unrelated) => {
    const ink = { undone: 0, undo: () => (ink.undone++, true), redo: () => true };
    registerInkUndo(right.id, ink);
    const a = openEditor(left.id, '<p>A</p>');
    let release!: () => void;
    const earlier = chainObjectEdits([left.id], () => new Promise<void>((r) => (release = r)));
    const group = runAsUndoGroup(async () => {
      type(a, '1');
      await modifyPageObjects(left.id, () => ({ shapes: [makeShape('star', 1, 2, 3, 4, '#000')] }));
    });
    await unrelated();
    const after = await stored(right.id);
    release();
    await earlier;
    await group;

    expect(await undoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A</p>');
    expect((await stored(left.id)).shapes).toEqual([]);
    expect(await stored(right.id)).toMatchObject({ shapes: after.shapes ?? [] });
    expect(ink.undone).toBe(0);
    expect(await undoAll()).toBe(1);
  });
});

describe('objects', () => {
  it('undoes a move to the facing page on both pages in one step, leaving a redo on each', async () => {
    const shape = makeShape('heart', 5, 5, 20, 20, '#000');
    await updatePageObjects(left, { shapes: [shape] });
    await updateObjectsAcrossPages([
      { page: left, changes: { shapes: [] } },
      { page: right, changes: { shapes: [shape] } },
    ]);

    expect(await undoLatest()).toBe(true);
    expect((await stored(left.id)).shapes).toEqual([shape]);
    expect((await stored(right.id)).shapes).toEqual([]);
    expect(await redoLatest()).toBe(true);
    expect((await stored(left.id)).shapes).toEqual([]);
    expect((await stored(right.id)).shapes).toEqual([shape]);
    expect(await redoLatest()).toBe(false);
    expect(await undoAll()).toBe(2);
    expect((await stored(left.id)).shapes).toEqual([]);
  });

  it('undoes a two-page record only once when both of its entries are in one group', async () => {
    const shape = makeShape('heart', 5, 5, 20, 20, '#000');
    await runAsUndoGroup(() =>
      updateObjectsAcrossPages([
        { page: left, changes: { shapes: [shape] } },
        { page: right, changes: { shapes: [shape] } },
      ]),
    );
    expect(await undoLatest()).toBe(true);
    expect(await redoLatest()).toBe(true);
    expect((await stored(left.id)).shapes).toEqual([shape]);
    expect((await stored(right.id)).shapes).toEqual([shape]);
  });

  it('writes an undo after the object edits already queued for the page', async () => {
    const shape = makeShape('star', 0, 0, 10, 10, '#000');
    await updatePageObjects(left, { shapes: [shape] });
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    // An edit that read the page before the undo and writes after it.
    const queued = chainObjectEdits([left.id], async () => {
      await gate;
      await db.pages.update(left.id, { shapes: [shape, shape] });
    });
    const undo = undoLatest();
    // Give an undo that ignored the queue every chance to land first.
    for (let turn = 0; turn < 200 && (await stored(left.id)).shapes.length > 0; turn++) {
      await new Promise((r) => setImmediate(r));
    }
    release();
    await queued;
    expect(await undo).toBe(true);
    expect((await stored(left.id)).shapes).toEqual([]);
  });
});

describe('ink', () => {
  function controller(states: number) {
    let undoable = states;
    return {
      undo: () => (undoable > 0 ? (undoable--, true) : false),
      redo: () => (undoable++, true),
      get undoable() {
        return undoable;
      },
    };
  }

  it('undoes the newest stroke of the given pages even with text typed after it', async () => {
    const ink = controller(2);
    registerInkUndo(left.id, ink);
    recordInkUndo(left.id);
    recordInkUndo(left.id);
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    expect(await undoLatestOfKind('ink', [right.id])).toBe(false);
    expect(await undoLatestOfKind('ink', [left.id, right.id])).toBe(true);
    expect(ink.undoable).toBe(1);
    expect(a.getHTML()).toBe('<p>A1</p>');
  });

  it('drops a stroke whose layer has nothing left and tries the next older one', async () => {
    const ink = controller(1);
    registerInkUndo(left.id, ink);
    recordInkUndo(left.id);
    recordInkUndo(left.id);
    recordInkUndo(left.id);
    expect(await undoLatest()).toBe(true);
    expect(await undoLatest()).toBe(false);
  });

  it('forgets the page’s strokes when its layer goes', async () => {
    const ink = controller(3);
    registerInkUndo(left.id, ink);
    recordInkUndo(left.id);
    await updatePageMeta(left.id, { title: 'T' });
    unregisterInkUndo(left.id, controller(0));
    unregisterInkUndo(left.id, ink);
    expect(await undoAll()).toBe(1);
    expect(ink.undoable).toBe(3);
  });
});

describe('mends', () => {
  it('closes two overlapping groups, so later steps are steps of their own', async () => {
    let releaseA!: () => void;
    const gateA = new Promise<void>((r) => (releaseA = r));
    let releaseB!: () => void;
    const gateB = new Promise<void>((r) => (releaseB = r));
    const a = runAsUndoGroup(async () => {
      await updatePageMeta(left.id, { title: 'A' });
      await gateA;
    });
    const b = runAsUndoGroup(async () => {
      await gateB;
      await updatePageMeta(right.id, { title: 'B' });
    });
    releaseA();
    await a;
    releaseB();
    await b;
    await updatePageMeta(left.id, { tags: ['x'] });
    await updatePageMeta(right.id, { tags: ['y'] });
    expect(await undoLatest()).toBe(true);
    expect((await stored(right.id)).tags).toEqual([]);
    expect((await stored(left.id)).tags).toEqual(['x']);
  });

  it('keeps one entry per history event when the history cuts back its oldest', async () => {
    const a = openEditor(left.id, '<p></p>');
    for (let i = 0; i < 120; i++) type(a, 'x');
    await updatePageMeta(left.id, { title: 'T' });
    type(a, 'y');
    expect(await undoLatest()).toBe(true);
    expect(a.getText()).toBe('x'.repeat(120));
    expect((await stored(left.id)).title).toBe('T');
    expect(await undoLatest()).toBe(true);
    expect((await stored(left.id)).title).toBe('');
  });

  it('empties the page’s redo side when the history cuts back its oldest', async () => {
    const a = openEditor(left.id, '<p></p>');
    for (let i = 0; i < 120; i++) type(a, 'x');
    await updatePageMeta(left.id, { title: 'T' });
    expect(await undoLatest()).toBe(true);
    type(a, 'y');
    expect(canUndoRedo('redo')).toBe(false);
    expect(await redoLatest()).toBe(false);
    expect((await stored(left.id)).title).toBe('');
  });

  it('takes in a record changed elsewhere as a step of its own, not as part of another', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    adoptPageText(left.id, a, '<p>A1</p><p>written elsewhere</p>');
    expect(a.getHTML()).toBe('<p>A1</p><p>written elsewhere</p>');
    type(a, '2');
    expect(await undoAll()).toBe(3);
    expect(a.getHTML()).toBe('<p>A</p>');
    expect(await redoLatest()).toBe(true);
    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A1</p><p>written elsewhere</p>');
  });

  // Moved text undone on the open page, then redone on its record while the
  // page is closed: the kept state after it can differ from the text moved
  // (here by a space put in outside the history, as the flow and the page's
  // own fixes do). The page's later steps must survive its next opening,
  // whether a turn or the redo itself opens it.
  it.each([
    ['a turn', true],
    ['the redo', false],
  ])('redoes moved text on a closed page and its later steps when %s opens it', async (_, openFirst) => {
    const moved = '<p>moved</p><p>R</p>';
    await db.pages.update(right.id, { contentHTML: moved });
    recordStoredText(right.id, { before: '<p>R</p>', after: moved }, 1_000_000);
    let b = openEditor(right.id, moved);
    advance(1000);
    b.view.dispatch(b.state.tr.insertText(' ', 6).setMeta('addToHistory', false));
    type(b, 'x');
    const tip = b.getHTML();
    expect(tip).toBe('<p>moved </p><p>Rx</p>');
    expect(await undoAll()).toBe(2);
    await db.pages.update(right.id, { contentHTML: b.getHTML() });
    closeEditor(right.id, b);
    const open = async () => {
      b = openEditor(right.id, (await stored(right.id)).contentHTML);
    };
    setPageOpener(async () => {
      if (b.isDestroyed) await open();
    });

    expect(await redoLatest()).toBe(true);
    expect(b.isDestroyed).toBe(true);
    if (openFirst) await open();
    expect(await redoLatest()).toBe(true);
    expect(b.getHTML()).toBe(tip);
    expect(canUndoRedo('redo')).toBe(false);
  });

  it('makes typing right after a page opens with its kept history a step of its own', async () => {
    const moved = '<p>moved</p><p>R</p>';
    await db.pages.update(right.id, { contentHTML: moved });
    recordStoredText(right.id, { before: '<p>R</p>', after: moved }, 1_000_000);
    const b = openEditor(right.id, moved);
    type(b, 'x');
    expect(await undoLatest()).toBe(true);
    expect(b.getHTML()).toBe(moved);
    expect(await undoLatest()).toBe(true);
    expect(b.getHTML()).toBe('<p>R</p>');
  });

  it('lets go of a redo whose page opens without its kept history, like the page’s other text steps', async () => {
    let a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    await updatePageMeta(right.id, { title: 'T' });
    await undoAll();
    closeEditor(left.id, a);
    setPageOpener(async (pageId) => {
      if (pageId === left.id && a.isDestroyed) a = openEditor(left.id, '<p>A and text that flowed in</p>');
    });
    expect(await redoLatest()).toBe(true);
    expect(a.getHTML()).toBe('<p>A and text that flowed in</p>');
    expect((await stored(right.id)).title).toBe('T');
    expect(canUndoRedo('redo')).toBe(false);
  });

  it('tells a new step on pages with steps to redo, or during an undo or redo, that it would drop them', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    expect(newStepDropsRedo([left.id, right.id])).toBe(false);
    expect(newStepDropsRedo()).toBe(false);
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    setPageOpener(() => gate);
    const undo = undoLatest();
    expect(newStepDropsRedo([right.id])).toBe(true);
    release();
    expect(await undo).toBe(true);
    expect(newStepDropsRedo([right.id])).toBe(false);
    expect(newStepDropsRedo([right.id, left.id])).toBe(true);
    // Named no pages, any page's steps to redo count.
    expect(newStepDropsRedo()).toBe(true);
  });

  it('runs a second undo only after the first, which waits for its page, is done', async () => {
    const a = openEditor(left.id, '<p>A</p>');
    type(a, '1');
    type(a, '2');
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const opened: string[] = [];
    setPageOpener(async (pageId) => {
      opened.push(pageId);
      if (opened.length === 1) await gate;
    });
    const first = undoLatest();
    const second = redoLatest();
    const third = undoLatest();
    await new Promise((r) => setTimeout(r, 20));
    expect(opened).toEqual([left.id]);
    expect(a.getHTML()).toBe('<p>A12</p>');
    release();
    expect(await Promise.all([first, second, third])).toEqual([true, true, true]);
    expect(a.getHTML()).toBe('<p>A1</p>');
    expect(opened).toHaveLength(3);
  });
});

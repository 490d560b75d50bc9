import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noteTextMoved, PageTextSaver } from './pageTextSaver';
import { listenUnsavedPageText, type UnsavedPageText } from './unsavedPageText';

let text: string | null;
let writes: string[];
// The page record as the store holds it.
let record: string;
let failing: boolean;
let running: number;
let savingStates: boolean[];

function saver(pageId = 'p', html = () => text) {
  const write = async (html: string) => {
    if (failing) throw new Error('quota');
    writes.push(html);
    record = html;
  };
  return new PageTextSaver({
    pageId,
    base: record,
    baseAt: Date.now(),
    html,
    write,
    writeIfUnchanged: async (expected, html) => {
      if (failing) throw new Error('quota');
      if (record !== expected) return false;
      await write(html);
      return true;
    },
    read: async () => record,
    track: (promise) => {
      running += 1;
      savingStates.push(true);
      const done = () => {
        running -= 1;
        savingStates.push(running > 0);
      };
      promise.then(done, done);
      return promise;
    },
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  text = 'a';
  record = '';
  writes = [];
  failing = false;
  running = 0;
  savingStates = [];
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('page text saver', () => {
  it('writes once, 400 ms after the last of quick changes, with the text as it is then', async () => {
    const s = saver();
    for (const t of ['a', 'ab', 'abc']) {
      text = t;
      s.changed();
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(299);
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toEqual(['abc']);
    expect(s.pending).toBe(false);
  });

  it('takes in a copy of the record only when it is newer than the text written, and none while text waits', async () => {
    const s = saver();
    await vi.advanceTimersByTimeAsync(10);
    expect(s.takesIn(Date.now())).toBe(true);
    s.changed();
    await vi.advanceTimersByTimeAsync(100);
    // Written elsewhere (the page's title, say) before this text: the copy
    // still holds the text as it was before the change.
    const older = Date.now();
    expect(s.takesIn(older)).toBe(false);
    await vi.advanceTimersByTimeAsync(300);
    expect(writes).toEqual(['a']);
    // Handed over only now, it would undo the change written.
    expect(s.takesIn(older)).toBe(false);
    await vi.advanceTimersByTimeAsync(10);
    expect(s.takesIn(Date.now())).toBe(true);
    s.adopted('<p>b</p>', Date.now());
    expect(s.takesIn(Date.now())).toBe(false);
  });

  it('while changes go on without a pause, writes at least once a second', async () => {
    const s = saver();
    for (let ms = 0; ms <= 2500; ms += 100) {
      text = `t${ms}`;
      s.changed();
      await vi.advanceTimersByTimeAsync(100);
    }
    // Written at 1 s and 2 s, each time with the text as it was then.
    expect(writes).toEqual(['t900', 't1900']);
    // Then 400 ms after the last change, as ever.
    await vi.advanceTimersByTimeAsync(299);
    expect(writes).toEqual(['t900', 't1900']);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toEqual(['t900', 't1900', 't2500']);
  });

  it('writes a page that took text from another one first, while typing on it goes on', async () => {
    let giving = 'G1';
    let taking = 'T1';
    const from = saver('giving', () => giving);
    const to = saver('taking', () => taking);
    noteTextMoved('giving', 'taking');
    from.changed();
    to.changed();
    for (let i = 2; i <= 4; i++) {
      await vi.advanceTimersByTimeAsync(100);
      taking = `T${i}`;
      to.changed();
    }
    await vi.advanceTimersByTimeAsync(100);
    expect(writes).toEqual(['T4', 'G1']);
    giving = 'G2';
    from.changed();
    await vi.advanceTimersByTimeAsync(400);
    expect(writes).toEqual(['T4', 'G1', 'G2']);
    from.dispose();
    to.dispose();
  });

  it('writes at once on a flush and on closing, and nothing when nothing is pending', async () => {
    const s = saver();
    s.flush();
    s.changed();
    s.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual(['a']);
    text = 'ab';
    s.changed();
    s.dispose();
    text = null;
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).toEqual(['a', 'ab']);
  });

  it('counts text as pending until its write is in the store: the record read meanwhile is older than the editor', async () => {
    let land!: () => void;
    const s = new PageTextSaver({
      pageId: 'p',
      base: '',
      baseAt: 0,
      html: () => text,
      write: (html) =>
        new Promise<void>((resolve) => {
          land = () => {
            record = html;
            resolve();
          };
        }),
      writeIfUnchanged: async () => false,
      read: async () => record,
      track: (promise) => promise,
    });
    s.changed();
    s.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(record).toBe('');
    expect(s.pending).toBe(true);
    land();
    await vi.advanceTimersByTimeAsync(0);
    expect(record).toBe('a');
    expect(s.pending).toBe(false);
    s.dispose();
  });

  it('keeps failed text pending and saving, and writes it on the retry', async () => {
    const s = saver();
    failing = true;
    s.changed();
    await vi.advanceTimersByTimeAsync(400);
    expect(s.pending).toBe(true);
    expect(running).toBe(1);
    failing = false;
    text = 'ab';
    await vi.advanceTimersByTimeAsync(2000);
    expect(writes).toEqual(['ab']);
    expect(s.pending).toBe(false);
    expect(running).toBe(0);
  });

  it('retries a failed write on a flush', async () => {
    const s = saver();
    failing = true;
    s.changed();
    s.flush();
    await vi.advanceTimersByTimeAsync(0);
    failing = false;
    s.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(writes).toEqual(['a']);
    expect(running).toBe(0);
  });

  it('retries the closing write, unless a newer editor of the page wrote since', async () => {
    failing = true;
    const old = saver('q');
    old.changed();
    old.dispose();
    text = null;
    await vi.advanceTimersByTimeAsync(0);
    failing = false;
    await vi.advanceTimersByTimeAsync(2000);
    expect(writes).toEqual(['a']);

    failing = true;
    text = 'old';
    const first = saver('r');
    first.changed();
    first.dispose();
    await vi.advanceTimersByTimeAsync(0);
    failing = false;
    text = 'new';
    const second = saver('r');
    second.changed();
    second.flush();
    await vi.advanceTimersByTimeAsync(5000);
    expect(writes).toEqual(['a', 'new']);
    expect(running).toBe(0);
  });

  // Each row: the stored text the editor was made from, its unsaved text,
  // the text the flow wrote meanwhile, and what the record holds after the
  // retry. Text that is not written goes to the user, once.
  it.each([
    ['writes both changes when they lie apart', '<p>typed here</p><p>end</p>', '<p>typed here</p><p>end!</p>', '<p>moved in</p><p>typed here</p><p>end</p>', '<p>moved in</p><p>typed here</p><p>end!</p>'],
    ['writes nothing over newer text in the same place', '<p>typed here</p>', '<p>Xtyped here</p>', '<p>moved in typed here</p>', '<p>moved in typed here</p>'],
    ['writes its text while the record is unchanged', '<p>typed here</p>', '<p>typed here!</p>', '<p>typed here</p>', '<p>typed here!</p>'],
  ])('retries a closed editor’s text against text written since: %s', async (_name, base, mine, theirs, expected) => {
    record = base;
    const unsaved: UnsavedPageText[] = [];
    const stopListening = listenUnsavedPageText((detail) => unsaved.push(detail));
    failing = true;
    text = mine;
    const closed = saver('s');
    closed.changed();
    closed.dispose();
    text = null;
    await vi.advanceTimersByTimeAsync(0);
    failing = false;
    // The flow moves text into the page while it is closed.
    record = theirs;
    await vi.advanceTimersByTimeAsync(2000);
    expect(record).toBe(expected);
    expect(running).toBe(0);
    await vi.advanceTimersByTimeAsync(10_000);
    stopListening();
    expect(unsaved).toEqual(expected === theirs ? [{ pageId: 's', html: mine }] : []);
    expect(record).toBe(expected);
  });
});

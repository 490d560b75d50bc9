import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import type { Page as PageRecord, PlacedImage, Shape, StickyNote } from '../../web/data/types';
import { NOTE_SAVE_DELAY_MS } from '../../web/editor/objects/constants';
import { launchBrowser } from '../support/browser';
import { openPagesHarness, type PagesHarnessPage } from '../support/pagesHarness';
import { onScreen, stroke, type Box, type SendCommand } from '../support/pen';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const POLL = { timeout: 10_000 };
/**
 * Nothing is saving: a write starts within the release or key that asks for
 * it and shows as saving until it is stored.
 */
const nothingSaving = (h: PagesHarnessPage) => expect.poll(() => h.page.getByTestId('save-state').textContent(), POLL).toBe('saved');
const failedWrites = (h: PagesHarnessPage) => h.page.evaluate(() => window.pagesHarness!.failedWrites);
/**
 * Every object edit of page `index` asked for so far has been written: the
 * store runs a page's object edits in turn, and this one (which changes
 * nothing) comes last.
 */
const objectEditsSettled = (h: PagesHarnessPage, index: number) =>
  h.page.evaluate((id) => window.__folioStore.modifyPageObjects(id, (p: PageRecord) => ({ shapes: p.shapes })), h.ids[index]);
const STAR: Shape = { id: 'star-1', kind: 'star', x: 100, y: 300, width: 80, height: 60, color: '#1e6fd9', rotation: 30, wrap: false };
const NOTE: StickyNote = {
  id: 'note-1',
  kind: 'note',
  x: 300,
  y: 100,
  width: 150,
  height: 150,
  color: '#2a2a2a',
  rotation: 0,
  wrap: true,
  text: '',
  fill: '#fff3a3',
};

interface ObjectsHarness extends PagesHarnessPage {
  box: (index: number) => Promise<Box>;
  /** Presses at page point `from` of page `index`, moves in steps and lets go at `to` of page `toIndex`. */
  drag: (index: number, from: [number, number], to: [number, number], toIndex?: number, shift?: boolean) => Promise<void>;
  record: (index: number) => Promise<PageRecord>;
  objectWrites: () => Promise<number>;
  seed: (index: number, objects: { images?: boolean; shapes?: Shape[] }) => Promise<void>;
}

async function openObjects(zoom = 1, clock = false): Promise<ObjectsHarness> {
  const h = await openPagesHarness(browser, { clock });
  if (zoom !== 1) await h.page.evaluate((z) => window.pagesHarness!.setZoom(z), zoom);
  const box = (index: number) =>
    h.pageEl(index).evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
  const record = (index: number) => h.page.evaluate((id) => window.pagesHarness!.read(id), h.ids[index]) as Promise<PageRecord>;
  return {
    ...h,
    box,
    record,
    drag: async (index, from, to, toIndex = index, shift = false) => {
      const a = onScreen(await box(index), ...from);
      const b = onScreen(await box(toIndex), ...to);
      await h.page.mouse.move(a.x, a.y);
      await h.page.mouse.down();
      if (shift) await h.page.keyboard.down('Shift');
      for (let i = 1; i <= 5; i++) await h.page.mouse.move(a.x + ((b.x - a.x) * i) / 5, a.y + ((b.y - a.y) * i) / 5);
      await h.page.mouse.up();
      if (shift) await h.page.keyboard.up('Shift');
    },
    objectWrites: () => h.page.evaluate(() => window.pagesHarness!.objectWrites.length),
    seed: async (index, { images = false, shapes = [] }) => {
      await h.page.evaluate(
        async ([id, withImage, list]) => {
          const canvas = document.createElement('canvas');
          canvas.width = 40;
          canvas.height = 20;
          canvas.getContext('2d')!.fillRect(0, 0, 40, 20);
          const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'));
          const picture: PlacedImage = { id: 'pic-1', blob, x: 100, y: 100, width: 200, height: 100, rotation: 0 };
          await window.pagesHarness!.update(id, { images: withImage ? [picture] : [], shapes: list });
          window.pagesHarness!.objectWrites = [];
        },
        [h.ids[index], images, shapes] as const,
      );
      if (images) await h.pageEl(index).locator('.placed-image img').waitFor();
      for (const s of shapes) await h.pageEl(index).locator(`[data-object-id="${s.id}"]`).waitFor();
    },
  };
}

describe.each([1, 0.75])('dragging at zoom %f', (zoom) => {
  it('moves a picture, and a press and release writes nothing', async () => {
    const h = await openObjects(zoom);
    await h.seed(0, { images: true });
    await h.drag(0, [200, 150], [250, 180]);
    await expect.poll(async () => (await h.record(0)).images[0].x, POLL).toBeCloseTo(150, 0);
    expect((await h.record(0)).images[0].y).toBeCloseTo(130, 0);
    expect(await h.objectWrites()).toBe(1);

    await h.drag(0, [250, 180], [250, 180]);
    await nothingSaving(h);
    expect(await h.objectWrites()).toBe(1);
    const handles = h.pageEl(0).locator('.placed-image .img-handle');
    expect(await handles.evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')))).toEqual([
      'Rotate image',
      'Resize image',
      'Delete image',
    ]);
    expect(await h.pageEl(0).locator('.placed-image img').getAttribute('alt')).toBe('Inserted photograph');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('drops a shape on the facing page at the pointer, undone in one step on both pages', async () => {
    const h = await openObjects(zoom);
    await h.seed(0, { shapes: [STAR] });
    await h.drag(0, [140, 330], [200, 250], 1);
    await expect.poll(async () => (await h.record(1)).shapes.length, POLL).toBe(1);
    const moved = (await h.record(1)).shapes[0];
    expect(moved).toMatchObject({ id: STAR.id, width: 80, height: 60, color: STAR.color, rotation: 30 });
    expect(moved.x).toBeCloseTo(200, 0);
    expect(moved.y).toBeCloseTo(250, 0);
    expect((await h.record(0)).shapes).toEqual([]);
    // Nothing stays selected on either page.
    expect(await h.page.locator('.placed-shape.selected').count()).toBe(0);
    expect(await h.page.evaluate(() => window.pagesHarness!.journal.undo())).toBe(true);
    await expect.poll(async () => (await h.record(0)).shapes, POLL).toEqual([STAR]);
    expect((await h.record(1)).shapes).toEqual([]);
    await h.context.close();
  });
});

describe('keys after selecting an object', () => {
  it.each([
    { object: 'picture', press: [200, 150] as [number, number], caret: 'End', key: 'Backspace', left: (p: PageRecord) => p.images.length },
    { object: 'shape', press: [140, 330] as [number, number], caret: 'Home', key: 'Delete', left: (p: PageRecord) => p.shapes.length },
  ])('$key on a $object pressed while the text had the caret deletes the $object, not a letter', async ({ press, caret, key, left }) => {
    const h = await openObjects();
    await h.seed(0, { images: true, shapes: [STAR] });
    await h.text(0).click({ position: { x: 5, y: 5 } });
    await h.page.keyboard.type('hello world');
    await expect.poll(async () => (await h.record(0)).contentHTML, POLL).toBe('<p>hello world</p>');
    await h.page.keyboard.press(caret);
    const at = onScreen(await h.box(0), ...press);
    await h.page.mouse.click(at.x, at.y);
    await expect.poll(() => h.page.locator('.selected').count()).toBe(1);
    expect(await h.page.evaluate(() => !!document.activeElement?.closest('.ProseMirror'))).toBe(false);
    await h.page.keyboard.press(key);
    await expect.poll(async () => left(await h.record(0)), POLL).toBe(0);
    // The key reached no editor: the text the page shows and stores is whole.
    expect(await h.text(0).textContent()).toBe('hello world');
    expect((await h.record(0)).contentHTML).toBe('<p>hello world</p>');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });
});

describe('Escape on a selected object', () => {
  it('unselects it and gives up the focus it took', async () => {
    const h = await openObjects();
    await h.seed(0, { shapes: [STAR] });
    const at = onScreen(await h.box(0), 140, 330);
    await h.page.mouse.click(at.x, at.y);
    await expect.poll(() => h.page.evaluate(() => document.activeElement?.className)).toContain('placed-shape');
    await h.page.keyboard.press('Escape');
    await expect.poll(() => h.page.locator('.placed-shape.selected').count()).toBe(0);
    expect(await h.page.evaluate(() => document.activeElement === document.body)).toBe(true);
    await h.context.close();
  });
});

describe('the tags row', () => {
  it('stays above a shape and a picture placed over it, and takes a click', async () => {
    const h = await openObjects();
    // The whole page in view, down to its tags.
    await h.page.setViewportSize({ width: 1280, height: 1000 });
    await h.page.evaluate((id) => window.pagesHarness!.update(id, { showTags: true, tags: ['sea'] }), h.ids[0]);
    const tags = h.pageEl(0).locator('.page-tags');
    await tags.waitFor();
    const row = await h.pageEl(0).locator('.page-tags-row').evaluate((e) => {
      const page = e.closest('.page')!.getBoundingClientRect();
      const r = e.getBoundingClientRect();
      const zoom = page.width / 560;
      return { top: (r.top - page.top) / zoom, height: r.height / zoom };
    });
    await h.seed(0, { images: true, shapes: [{ ...STAR, x: 40, y: row.top - 30, width: 480, height: row.height + 60, rotation: 0 }] });
    // The picture over the row's right half, the shape under all of it.
    await h.page.evaluate(
      async ([id, top]) => {
        const page = (await window.pagesHarness!.read(id as string))!;
        await window.pagesHarness!.update(id as string, { images: page.images.map((im) => ({ ...im, x: 300, y: (top as number) - 30 })) });
      },
      [h.ids[0], row.top] as const,
    );
    await expect.poll(() => h.pageEl(0).locator('.placed-image').evaluate((e) => Math.round(parseFloat(e.style.top)))).toBe(Math.round(row.top - 30));
    const box = (await tags.boundingBox())!;
    const hits = await h.page.evaluate(
      ({ x, y, w }) =>
        [x + 20, x + w - 20].map((at) => document.elementFromPoint(at, y)?.closest('.page-tags-row, .placed-shape, .placed-image')?.className),
      { x: box.x, y: box.y + box.height / 2, w: box.width },
    );
    expect(hits).toEqual(['page-tags-row', 'page-tags-row']);
    await tags.click();
    expect(await h.page.evaluate(() => document.activeElement?.className)).toBe('page-tags');
    await h.context.close();
  });
});

describe('shapes', () => {
  it('keeps both of two quick drags', async () => {
    const h = await openObjects();
    const other = { ...STAR, id: 'star-2', x: 300, y: 500, rotation: 0 };
    await h.seed(0, { shapes: [STAR, other] });
    await h.drag(0, [140, 330], [140, 430]);
    await h.drag(0, [340, 530], [340, 600]);
    await expect.poll(async () => (await h.record(0)).shapes.map((s) => Math.round(s.y)), POLL).toEqual([400, 570]);
    await h.context.close();
  });

  it('turns in 15° steps with Shift, resizes, switches wrapping and deletes with the key', async () => {
    const h = await openObjects();
    const square = { ...STAR, rotation: 0 };
    await h.seed(0, { shapes: [square] });
    await h.drag(0, [140, 330], [140, 330]);
    const rotate = h.pageEl(0).getByRole('button', { name: 'Rotate shape' });
    const r = (await rotate.boundingBox())!;
    // The centre is (140, 330); 8° right of straight up, 100 page pixels away.
    const page = await h.box(0);
    const target = onScreen(page, 140 + 100 * Math.sin((8 * Math.PI) / 180), 330 - 100 * Math.cos((8 * Math.PI) / 180));
    await h.page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
    await h.page.mouse.down();
    await h.page.keyboard.down('Shift');
    await h.page.mouse.move(target.x, target.y, { steps: 3 });
    await h.page.mouse.up();
    await h.page.keyboard.up('Shift');
    await expect.poll(async () => (await h.record(0)).shapes[0].rotation, POLL).toBe(15);

    await h.page.getByRole('button', { name: 'Wrap text: off' }).click();
    await expect.poll(async () => (await h.record(0)).shapes[0].wrap, POLL).toBe(true);
    expect(await h.page.getByRole('button', { name: 'Wrap text: on' }).getAttribute('title')).toBe(
      'Let text flow around this shape',
    );

    const resize = (await h.pageEl(0).getByRole('button', { name: 'Resize shape' }).boundingBox())!;
    await h.page.mouse.move(resize.x + 9, resize.y + 9);
    await h.page.mouse.down();
    await h.page.mouse.move(resize.x - 300, resize.y - 300, { steps: 3 });
    await h.page.mouse.up();
    await expect.poll(async () => (await h.record(0)).shapes[0].width, POLL).toBe(24);
    expect((await h.record(0)).shapes[0].height).toBe(24);

    await h.page.keyboard.press('Delete');
    await expect.poll(async () => (await h.record(0)).shapes, POLL).toEqual([]);
    await h.context.close();
  });

  it('drops the drag and its marks when the page closes mid-drag', async () => {
    const h = await openObjects();
    await h.seed(0, { shapes: [STAR] });
    const start = onScreen(await h.box(0), 140, 330);
    await h.page.mouse.move(start.x, start.y);
    await h.page.mouse.down();
    await h.page.mouse.move(start.x + 40, start.y + 40, { steps: 3 });
    expect(await h.page.locator('.half.drag-source > .page.drag-source').count()).toBe(1);
    await h.page.evaluate(() => window.pagesHarness!.setMounted(0, false));
    await expect.poll(() => h.page.locator('.drag-source').count(), POLL).toBe(0);
    await h.page.mouse.move(start.x + 80, start.y + 80, { steps: 3 });
    await h.page.mouse.up();
    await nothingSaving(h);
    expect(await h.objectWrites()).toBe(0);
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('lets a press with the pen on through to the ink, showing no handles', async () => {
    const h = await openObjects();
    await h.seed(0, { images: true });
    await h.page.evaluate(() => window.pagesHarness!.setPen({ tool: 'pen' }));
    const cdp = await h.context.newCDPSession(h.page);
    const send: SendCommand = (method, params) => cdp.send(method as never, params as never);
    await stroke(send, await h.box(0), [
      [150, 150],
      [250, 150],
    ]);
    await expect.poll(() => h.page.evaluate(() => window.pagesHarness!.inkWrites.length), POLL).toBe(1);
    expect(await h.page.locator('.img-handle').count()).toBe(0);
    expect(await h.objectWrites()).toBe(0);
    await h.context.close();
  });
});

describe('sticky notes', () => {
  const typeInNote = async (h: ObjectsHarness, text: string) => {
    await h.pageEl(0).getByRole('textbox', { name: 'Sticky note text' }).click();
    await h.page.keyboard.type(text);
  };
  const storedNote = async (h: ObjectsHarness, index = 0) => (await h.record(index)).shapes[0] as StickyNote | undefined;

  it('keeps text typed just before the note is dropped on the facing page', async () => {
    const h = await openObjects(1, true);
    await h.seed(0, { shapes: [NOTE] });
    await typeInNote(h, 'moving day');
    await h.drag(0, [375, 108], [100, 400], 1);
    await expect.poll(async () => (await storedNote(h, 1))?.text, POLL).toBe('moving day');
    // Past the moment the typed text's own write would come, and past any write it made.
    await h.page.clock.runFor(NOTE_SAVE_DELAY_MS);
    await objectEditsSettled(h, 0);
    expect((await h.record(0)).shapes).toEqual([]);
    expect(await h.pageEl(1).getByRole('textbox', { name: 'Sticky note text' }).inputValue()).toBe('moving day');
    await h.context.close();
  });

  it.each([
    ['the page closes', (h: ObjectsHarness) => h.page.evaluate(() => window.pagesHarness!.setMounted(0, false))],
    ['the notebook flushes', (h: ObjectsHarness) => h.page.evaluate(() => window.dispatchEvent(new Event('notebook-flush')))],
  ])('writes the text at once when %s within 700 ms', async (_name, act) => {
    const h = await openObjects();
    await h.seed(0, { shapes: [NOTE] });
    await typeInNote(h, 'quick');
    await act(h);
    // Well within the 700 ms that the timer alone would take.
    await expect.poll(async () => (await storedNote(h))?.text, { timeout: 500, interval: 20 }).toBe('quick');
    await h.context.close();
  });

  it('keeps a failed write pending and writes it later', async () => {
    const h = await openObjects();
    await h.seed(0, { shapes: [NOTE] });
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    await typeInNote(h, 'not lost');
    await expect.poll(() => failedWrites(h), POLL).toBeGreaterThan(0);
    expect(await h.page.getByTestId('save-state').textContent()).toBe('saving');
    expect((await storedNote(h))?.text).toBe('');
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = false));
    await expect.poll(async () => (await storedNote(h))?.text, POLL).toBe('not lost');
    await expect.poll(() => h.page.getByTestId('save-state').textContent(), POLL).toBe('saved');
    expect(await h.pageEl(0).getByRole('textbox', { name: 'Sticky note text' }).inputValue()).toBe('not lost');
    expect(h.errors.filter((e) => !e.includes('Harness write failure'))).toEqual([]);
    await h.context.close();
  });

  it('stores at most 3000 characters, grows with its text, and takes a colour', async () => {
    const h = await openObjects();
    await h.seed(0, { shapes: [NOTE] });
    const area = h.pageEl(0).getByRole('textbox', { name: 'Sticky note text' });
    expect(await area.getAttribute('placeholder')).toBe('Write here…');
    await area.fill('line\n'.repeat(640));
    await h.page.getByTestId('outside').click();
    await expect.poll(async () => (await storedNote(h))?.text.length, POLL).toBe(3000);
    expect((await storedNote(h))?.height).toBe(300);
    await h.pageEl(0).locator('.note-grip').click();
    expect(await h.page.getByRole('group', { name: 'Note colour' }).getByRole('button').count()).toBe(5);
    await h.page.getByRole('button', { name: 'Pink note' }).click();
    await expect.poll(async () => (await storedNote(h))?.fill, POLL).toBe('#ffc9dd');
    expect(await h.page.getByRole('button', { name: 'Pink note' }).getAttribute('aria-pressed')).toBe('true');
    await h.context.close();
  });
});

describe('placed objects from the keyboard', () => {
  /** Presses Tab from the page's text until the focus leaves the page; gives what took it, in order. */
  const tabThrough = async (h: ObjectsHarness) => {
    await h.text(0).click({ position: { x: 5, y: 5 } });
    const seen: string[] = [];
    for (let i = 0; i < 20; i++) {
      await h.page.keyboard.press('Tab');
      const at = await h.page.evaluate(() => {
        const el = document.activeElement as HTMLElement | null;
        if (!el?.closest('.page')) return null;
        return `${el.getAttribute('role') ?? el.tagName.toLowerCase()}:${el.getAttribute('aria-label') ?? ''}`;
      });
      if (at === null) break;
      seen.push(at);
    }
    return seen;
  };

  it('reaches every picture, shape and sticky note with Tab, each named for what it is', async () => {
    const h = await openObjects();
    await h.seed(0, { images: true, shapes: [STAR, NOTE] });
    const seen = await tabThrough(h);
    const objects = seen.filter((s) => s.startsWith('group:'));
    expect(objects).toEqual(['group:Shape: star', 'group:Sticky note', 'group:Picture']);
    // The note's text follows its note.
    expect(seen[seen.indexOf('group:Sticky note') + 1]).toBe('textarea:Sticky note text');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it.each([
    { object: 'shape', name: 'Shape: star', moved: (p: PageRecord) => p.shapes[0], left: (p: PageRecord) => p.shapes.length },
    { object: 'picture', name: 'Picture', moved: (p: PageRecord) => p.images[0], left: (p: PageRecord) => p.images.length },
  ])('moves a $object reached with Tab by the arrow keys, then deletes it with a held Backspace', async ({ name, moved, left }) => {
    const h = await openObjects();
    await h.seed(0, { images: true, shapes: [STAR] });
    await h.text(0).click({ position: { x: 5, y: 5 } });
    await h.page.keyboard.type('hello');
    await expect.poll(async () => (await h.record(0)).contentHTML, POLL).toBe('<p>hello</p>');
    const target = h.pageEl(0).getByRole('group', { name, exact: true });
    for (let i = 0; i < 12 && !(await target.evaluate((el) => el === document.activeElement)); i++) await h.page.keyboard.press('Tab');
    expect(await target.evaluate((el) => el === document.activeElement)).toBe(true);
    const before = moved(await h.record(0));
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'Shift+ArrowDown', 'ArrowLeft']) await h.page.keyboard.press(key);
    await expect.poll(async () => {
      const o = moved(await h.record(0));
      return [o.x - before.x, o.y - before.y];
    }, POLL).toEqual([2, 10]);
    expect(await target.evaluate((el) => el === document.activeElement)).toBe(true);

    // Held down: the key's repeats do not follow the focus into the text.
    for (let i = 0; i < 3; i++) await h.page.keyboard.down('Backspace');
    await h.page.keyboard.up('Backspace');
    await expect.poll(async () => left(await h.record(0)), POLL).toBe(0);
    // The focus goes back to the page's text, with its caret where it was.
    expect(await h.text(0).evaluate((el) => el === document.activeElement)).toBe(true);
    await h.page.keyboard.type('!');
    await expect.poll(async () => (await h.record(0)).contentHTML, POLL).toBe('<p>hello!</p>');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });
});

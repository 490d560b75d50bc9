import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import type { Page as PageRecord, PlacedImage } from '../../web/data/types';
import { launchBrowser } from '../support/browser';
import { openNotebook } from '../support/notebookView';
import { openPagesHarness, type PagesHarnessPage } from '../support/pagesHarness';
import { onScreen } from '../support/pen';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser?.close());

const POLL = { timeout: 10_000 };
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
// A 1 × 1 GIF: pictures in line may hold one, backups may not.
const GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAAUEBAAAACwAAAAAAQABAAACAkQBADs=';
// The right page (page 2) shows no date or title rows: its text starts at the top of the column.
const RIGHT = 1;

interface PictureHarness extends PagesHarnessPage {
  zoom: number;
  record: (index: number) => Promise<PageRecord>;
  /** The live editor's text of page `index`. */
  html: (index: number) => Promise<string>;
  /** A PNG data URL of a w × h picture made in the page. */
  pngUrl: (w: number, h: number) => Promise<string>;
  /** Puts `<figure>` of `src` at w × h, then a paragraph, into page `index` and waits for it. */
  loadPicture: (index: number, src: string, w: number, h: number) => Promise<void>;
  /** Counts the document changes of page `index`'s editor from now on. */
  countChanges: (index: number) => Promise<() => Promise<number>>;
}

async function openPictures(zoom = 1): Promise<PictureHarness> {
  const h = await openPagesHarness(browser);
  if (zoom !== 1) await h.page.evaluate((z) => window.pagesHarness!.setZoom(z), zoom);
  const record = (index: number) => h.page.evaluate((id) => window.pagesHarness!.read(id), h.ids[index]) as Promise<PageRecord>;
  return {
    ...h,
    zoom,
    record,
    html: (index) => h.page.evaluate((i) => window.pagesHarness!.editorAt(i).getHTML(), index),
    pngUrl: (w, hgt) =>
      h.page.evaluate(
        ([width, height]) => {
          const canvas = document.createElement('canvas');
          canvas.width = width;
          canvas.height = height;
          const context = canvas.getContext('2d')!;
          context.fillStyle = '#3060c0';
          context.fillRect(0, 0, width, height);
          return canvas.toDataURL('image/png');
        },
        [w, hgt] as const,
      ),
    loadPicture: async (index, src, w, hgt) => {
      const contentHTML = `<figure data-pageimage="1"><img src="${src}" width="${w}" height="${hgt}"></figure><p>after</p>`;
      await h.page.evaluate(([id, html]) => window.pagesHarness!.update(id, { contentHTML: html }), [h.ids[index], contentHTML]);
      await h.pageEl(index).locator('.pn-figure img').waitFor();
    },
    countChanges: async (index) => {
      await h.page.evaluate((i) => {
        const w = window as unknown as { docChanges: number };
        w.docChanges = 0;
        window.pagesHarness!.editorAt(i).on('update', () => w.docChanges++);
      }, index);
      return () => h.page.evaluate(() => (window as unknown as { docChanges: number }).docChanges);
    },
  };
}

const figureOf = (h: PictureHarness, index: number) => h.pageEl(index).locator('.pn-figure');
const pictureAttrs = (h: PictureHarness, index: number) =>
  h.page.evaluate((i) => {
    let attrs: Record<string, unknown> | null = null;
    window.pagesHarness!.editorAt(i).state.doc.descendants((node) => {
      if (node.type.name === 'pageImage') attrs = { width: node.attrs.width, height: node.attrs.height };
    });
    return attrs;
  }, index);

describe('downscaleImage in the engine', () => {
  it('bounds, re-encodes and refuses pictures', async () => {
    const h = await openPictures();
    const results = await h.page.evaluate(async () => {
      const picture = async (w: number, hgt: number, type: string, draw: (c: CanvasRenderingContext2D) => void) => {
        const canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = hgt;
        draw(canvas.getContext('2d')!);
        return new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), type, 0.95));
      };
      const fill = (c: CanvasRenderingContext2D) => {
        c.fillStyle = '#c04030';
        c.fillRect(0, 0, c.canvas.width, c.canvas.height);
      };
      // Noise on the right half, nothing on the left: a PNG far past 600,000 characters.
      const noise = (c: CanvasRenderingContext2D) => {
        const { width, height } = c.canvas;
        const data = c.createImageData(width / 2, height);
        for (let i = 0; i < data.data.length; i++) data.data[i] = Math.floor(Math.random() * 256);
        for (let i = 3; i < data.data.length; i += 4) data.data[i] = 255;
        c.putImageData(data, width / 2, 0);
      };
      const describe = async (src: string, w: number, hgt: number) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const c = canvas.getContext('2d')!;
        c.drawImage(image, 0, 0);
        const corner = [...c.getImageData(0, 0, 1, 1).data];
        return { type: src.slice(0, src.indexOf(';')), length: src.length, w, hgt, natural: [image.naturalWidth, image.naturalHeight], corner };
      };
      const run = async (blob: Blob) => {
        try {
          const { src, w, h: hgt } = await window.pagesHarness!.downscaleImage(blob);
          return await describe(src, w, hgt);
        } catch (error) {
          return { error: (error as Error).message };
        }
      };
      return {
        wide: await run(await picture(3000, 1000, 'image/png', fill)),
        jpeg: await run(await picture(500, 400, 'image/jpeg', fill)),
        large: await run(await picture(900, 900, 'image/png', noise)),
        thin: await run(await picture(1, 5000, 'image/png', fill)),
        broken: await run(new Blob([new Uint8Array([1, 2, 3, 4])], { type: 'image/png' })),
      };
    });
    expect(results.wide).toMatchObject({ type: 'data:image/png', w: 900, hgt: 300, natural: [900, 300] });
    expect(results.jpeg).toMatchObject({ type: 'data:image/jpeg', w: 500, hgt: 400, natural: [500, 400] });
    expect(results.large).toMatchObject({ type: 'data:image/jpeg', w: 900, hgt: 900 });
    // Transparent parts turn white, not black.
    for (const channel of (results.large as { corner: number[] }).corner.slice(0, 3)) expect(channel).toBeGreaterThan(245);
    expect(results.thin).toMatchObject({ type: 'data:image/png', w: 1, hgt: 900, natural: [1, 900] });
    expect(results.broken).toEqual({ error: 'Could not read image' });
    await h.context.close();
  });
});

describe.each([1, 0.75])('pictures in line at zoom %f', (zoom) => {
  it('resizes with the grip within 40 and 452, changing the document once per drag', async () => {
    const h = await openPictures(zoom);
    await h.loadPicture(RIGHT, await h.pngUrl(200, 100), 200, 100);
    const changes = await h.countChanges(RIGHT);
    await figureOf(h, RIGHT).locator('img').click();
    await expect.poll(() => figureOf(h, RIGHT).getAttribute('class')).toContain('selected');
    const grip = figureOf(h, RIGHT).locator('.pn-grip');
    expect(await grip.getAttribute('title')).toBe('Drag to resize');

    const dragGrip = async (dx: number, during?: () => Promise<void>) => {
      const box = (await grip.boundingBox())!;
      const x = box.x + box.width / 2;
      const y = box.y + box.height / 2;
      await h.page.mouse.move(x, y);
      await h.page.mouse.down();
      for (let i = 1; i <= 5; i++) await h.page.mouse.move(x + (dx * i) / 5, y + 30 * i);
      await during?.();
      await h.page.mouse.up();
    };
    // 60 page pixels to the right; the height keeps the ratio, vertical travel counts for nothing.
    await dragGrip(60 * zoom, async () => {
      expect(await figureOf(h, RIGHT).locator('img').evaluate((el) => (el as HTMLElement).style.width)).toBe('260px');
      expect(await changes()).toBe(0);
    });
    await expect.poll(() => pictureAttrs(h, RIGHT), POLL).toEqual({ width: 260, height: 130 });
    expect(await changes()).toBe(1);
    expect(await figureOf(h, RIGHT).evaluate((el) => (el as HTMLElement).style.height)).toBe('160px');

    await dragGrip(-400);
    await expect.poll(() => pictureAttrs(h, RIGHT), POLL).toEqual({ width: 40, height: 20 });
    await dragGrip(450);
    await expect.poll(() => pictureAttrs(h, RIGHT), POLL).toEqual({ width: 452, height: 226 });
    expect(await changes()).toBe(3);

    expect(await h.page.evaluate(() => window.pagesHarness!.journal.undo())).toBe(true);
    await expect.poll(() => pictureAttrs(h, RIGHT), POLL).toEqual({ width: 40, height: 20 });
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('fixes a picture on the page where its block started, undone in one step', async () => {
    const h = await openPictures(zoom);
    await h.loadPicture(RIGHT, await h.pngUrl(200, 100), 200, 100);
    const column = await h.pageEl(RIGHT).evaluate((el) => {
      const page = el.getBoundingClientRect();
      const wrap = el.querySelector('.editor-wrap')!.getBoundingClientRect();
      return { x: (wrap.left - page.left) / (page.width / 560), y: (wrap.top - page.top) / (page.width / 560) };
    });
    await figureOf(h, RIGHT).locator('img').click();
    const fix = h.pageEl(RIGHT).getByRole('button', { name: 'Fixed on page' });
    expect(await fix.getAttribute('title')).toBe('Take this picture out of the text so it stays exactly where you put it');
    expect(await h.pageEl(RIGHT).getByRole('button', { name: 'Delete picture' }).textContent()).toBe('×');
    await fix.click();

    await expect.poll(async () => (await h.record(RIGHT)).images.length, POLL).toBe(1);
    await expect.poll(async () => (await h.record(RIGHT)).contentHTML, POLL).toBe('<p>after</p>');
    const placed = (await h.record(RIGHT)).images[0];
    expect(placed).toMatchObject({ width: 200, height: 100, rotation: 0 });
    expect(placed.x).toBeCloseTo(column.x, 0);
    expect(placed.y).toBeCloseTo(column.y, 0);
    expect(await h.pageEl(RIGHT).locator('.placed-image img').count()).toBe(1);

    expect(await h.page.evaluate(() => window.pagesHarness!.journal.undo())).toBe(true);
    await expect.poll(async () => (await h.record(RIGHT)).images, POLL).toEqual([]);
    await expect.poll(() => h.html(RIGHT), POLL).toContain('data-pageimage="1"');
    await expect.poll(async () => (await h.record(RIGHT)).contentHTML, POLL).toContain('data-pageimage="1"');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });

  it('puts a placed picture in line with the text, undone in one step', async () => {
    const h = await openPictures(zoom);
    await h.page.evaluate(async (id) => {
      const canvas = document.createElement('canvas');
      canvas.width = 40;
      canvas.height = 20;
      canvas.getContext('2d')!.fillRect(0, 0, 40, 20);
      const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'));
      const picture: PlacedImage = { id: 'pic-1', blob, x: 100, y: 300, width: 200.4, height: 100, rotation: 0 };
      await window.pagesHarness!.update(id, { contentHTML: '<p>before</p>', images: [picture] });
    }, h.ids[RIGHT]);
    await h.pageEl(RIGHT).locator('.placed-image img').waitFor();
    const box = (await h.pageEl(RIGHT).boundingBox())!;
    const at = onScreen({ left: box.x, top: box.y, width: box.width, height: box.height }, 200, 350);
    await h.page.mouse.click(at.x, at.y);
    const inline = h.pageEl(RIGHT).getByRole('button', { name: 'In line with text' });
    expect(await inline.getAttribute('title')).toBe('Put this picture in line with the text, so it moves with it');
    await inline.click();

    await expect.poll(async () => (await h.record(RIGHT)).images, POLL).toEqual([]);
    const stored = (await h.record(RIGHT)).contentHTML;
    expect(stored).toMatch(/^<p>before<\/p><figure [^>]*width="200" height="100"/);
    expect(stored).toContain('src="data:image/png;base64,');

    expect(await h.page.evaluate(() => window.pagesHarness!.journal.undo())).toBe(true);
    await expect.poll(async () => (await h.record(RIGHT)).images.map((im) => im.id), POLL).toEqual(['pic-1']);
    await expect.poll(() => h.html(RIGHT), POLL).toBe('<p>before</p>');
    expect(h.errors).toEqual([]);
    await h.context.close();
  });
});

describe('keeping pictures safe', () => {
  it('re-encodes a GIF fixed on the page as PNG, so a backup brings it back', async () => {
    const h = await openPictures();
    await h.loadPicture(RIGHT, GIF, 120, 60);
    await figureOf(h, RIGHT).locator('img').click();
    await h.pageEl(RIGHT).getByRole('button', { name: 'Fixed on page' }).click();
    await expect.poll(async () => (await h.record(RIGHT)).images.length, POLL).toBe(1);
    const restored = await h.page.evaluate(async (notebookId) => {
      const store = (window as unknown as { __folioStore: Record<string, (...args: unknown[]) => Promise<any>> }).__folioStore;
      const file = await store.buildBackup(notebookId);
      const notebook = await store.restoreBackup(file);
      const pages = await store.loadPages(notebook.id);
      return pages.flatMap((p: PageRecord) => p.images.map((im) => ({ type: im.blob.type, width: im.width, height: im.height })));
    }, await h.page.evaluate(() => window.pagesHarness!.notebookId));
    expect(restored).toEqual([{ type: 'image/png', width: 120, height: 60 }]);
    await h.context.close();
  });

  it('leaves the picture in the text when storing the placed one fails', async () => {
    const h = await openPictures();
    await h.loadPicture(RIGHT, await h.pngUrl(200, 100), 200, 100);
    await figureOf(h, RIGHT).locator('img').click();
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = true));
    await h.pageEl(RIGHT).getByRole('button', { name: 'Fixed on page' }).click();
    await expect.poll(() => h.page.evaluate(() => window.pagesHarness!.failedWrites), POLL).toBeGreaterThan(0);
    await expect.poll(() => h.page.getByTestId('save-state').textContent(), POLL).toBe('saved');
    await h.page.evaluate(() => (window.pagesHarness!.failWrites = false));
    expect(await h.html(RIGHT)).toContain('data-pageimage="1"');
    const record = await h.record(RIGHT);
    expect(record.images).toEqual([]);
    expect(record.contentHTML).toContain('data-pageimage="1"');
    await h.context.close();
  });

  it('leaves a placed picture that cannot be decoded where it is', async () => {
    const h = await openPictures();
    await h.page.evaluate(async (id) => {
      const blob = new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' });
      const picture: PlacedImage = { id: 'bad', blob, x: 100, y: 300, width: 200, height: 100, rotation: 0 };
      await window.pagesHarness!.update(id, { images: [picture] });
    }, h.ids[RIGHT]);
    await h.pageEl(RIGHT).locator('.placed-image').waitFor();
    await h.pageEl(RIGHT).locator('.placed-image').click();
    await h.pageEl(RIGHT).getByRole('button', { name: 'In line with text' }).click();
    // The attempt counts as a save from the click on: it has ended.
    await expect.poll(() => h.page.getByTestId('save-state').textContent(), POLL).toBe('saved');
    expect((await h.record(RIGHT)).images.map((im) => im.id)).toEqual(['bad']);
    expect(await h.html(RIGHT)).not.toContain('figure');
    await h.context.close();
  });
});

describe('pictures in line in the notebook view', () => {
  it('selects on a click, resizes past the facing page without selecting text across it, and deletes', async () => {
    const picture = `<figure data-pageimage="1"><img src="${PNG}" width="200" height="100"></figure><p>after</p>`;
    const nb = await openNotebook(browser, { pages: [picture, '<p>facing page</p>'] });
    const figure = nb.side('left').locator('.pn-figure');
    await figure.locator('img').click();
    await expect.poll(() => figure.getAttribute('class'), POLL).toContain('selected');
    const box = (await figure.locator('.pn-grip').boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await nb.page.mouse.move(x, y);
    await nb.page.mouse.down();
    for (let i = 1; i <= 6; i++) await nb.page.mouse.move(x + 100 * i, y + 40);
    expect(await nb.page.locator('.spread-sel').count()).toBe(0);
    await nb.page.mouse.up();
    await expect.poll(() => figure.locator('img').evaluate((el) => (el as HTMLElement).style.width), POLL).toBe('452px');
    expect(await nb.page.locator('.spread-sel').count()).toBe(0);

    await nb.side('left').getByRole('button', { name: 'Delete picture' }).click();
    await expect.poll(() => figure.count(), POLL).toBe(0);
    expect(await nb.text(1).evaluate((el) => el.contains(document.activeElement))).toBe(true);
    expect(nb.errors).toEqual([]);
    await nb.context.close();
  });
});

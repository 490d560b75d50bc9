import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { expect } from 'vitest';
import type {} from '../../web/screens/notebook/viewTestHook';
import { appUrl, collectErrors } from './browser';
import type {} from './homeApp';

/** What a notebook is seeded with through the store's test hook. */
export interface NotebookSeed {
  /** One entry per page: its text HTML. */
  pages: string[];
  lastPage?: number;
  lineSpacing?: number;
  /** Further fields per page number (1-based). */
  details?: Record<number, Record<string, unknown>>;
  title?: string;
}

/** The open notebook of the app, reached from the root in a context of its own. */
export interface OpenNotebook {
  context: BrowserContext;
  page: Page;
  errors: string[];
  notebookId: string;
  /** The `.page` element on `side` of the spread. */
  side: (side: 'left' | 'right') => Locator;
  /** The live text of page number `n`. */
  text: (n: number) => Locator;
  /** Waits until the spread k shows with its editors. */
  spreadShown: (k: number) => Promise<void>;
  /** Leaves the notebook and opens it again. */
  reopen: () => Promise<void>;
}


export async function openNotebook(
  browser: Browser,
  seed: NotebookSeed,
  {
    clock = false,
    reduceMotion = false,
    systemReducedMotion = false,
    viewport = { width: 1200, height: 900 },
    timezoneId,
    locale,
    initScript,
  }: {
    clock?: boolean;
    reduceMotion?: boolean;
    /** The page reports the system's reduced-motion preference as on. */
    systemReducedMotion?: boolean;
    viewport?: { width: number; height: number };
    timezoneId?: string;
    locale?: string;
    /** Runs in the page before the app's own script. */
    initScript?: () => void;
  } = {},
): Promise<OpenNotebook> {
  const context = await browser.newContext({ viewport, timezoneId, locale });
  const page = await context.newPage();
  const errors = collectErrors(page);
  if (clock) await page.clock.install();
  if (initScript) await page.addInitScript(initScript);
  if (reduceMotion) await page.addInitScript(() => localStorage.setItem('reduceMotion', '1'));
  if (systemReducedMotion) await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(appUrl('/'));
  await page.waitForFunction(() => window.__folioStore && window.__folioOpenNotebook);
  await page.evaluate(() => document.fonts.ready);
  const notebookId = await page.evaluate(async (s) => {
    const store = window.__folioStore!;
    const notebook = (await store.createNotebook(s.title ?? 'Diary', '', '', 'classic')) as { id: string };
    if (s.pages.length === 0) await store.db.pages.where('notebookId').equals(notebook.id).delete();
    for (let i = 1; i < s.pages.length; i++) await store.insertPage(notebook.id);
    const pages = (await store.loadPages(notebook.id)) as { id: string }[];
    for (const [i, p] of pages.entries()) {
      await store.updatePage(p.id, { contentHTML: s.pages[i] ?? '', ...(s.details?.[i + 1] ?? {}) });
    }
    const settings: Record<string, number> = {};
    if (s.lastPage !== undefined) settings.lastPage = s.lastPage;
    if (s.lineSpacing !== undefined) settings.lineSpacing = s.lineSpacing;
    await store.db.notebooks.update(notebook.id, settings);
    return notebook.id;
  }, seed);
  const spreadShown = async (k: number) => {
    await page.waitForFunction((spread) => {
      const v = window.__folioNotebookView;
      if (!v || v.turning() || v.spread() !== spread) return false;
      // An empty list is a view still loading its pages, not a shown spread.
      const pages = v.pages();
      const left = pages[2 * spread];
      return !!left && [left, pages[2 * spread + 1]].every((p) => !p || v.editor(p.id));
    }, k);
  };
  const open = async () => {
    await page.evaluate((id) => window.__folioOpenNotebook!(id), notebookId);
    await page.waitForFunction(() => window.__folioNotebookView);
    await page.locator('.spread .page .ProseMirror').first().waitFor();
  };
  if (seed.pages.length >= 2) await open();
  else await page.evaluate((id) => window.__folioOpenNotebook!(id), notebookId);
  return {
    context,
    page,
    errors,
    notebookId,
    side: (s) => page.locator(`.spread .half.${s} .page`),
    text: (n) => page.getByLabel(`Page ${n} text`, { exact: true }),
    spreadShown,
    reopen: async () => {
      await page.locator('.top-bar .link-btn').click();
      await page.waitForFunction(() => !window.__folioNotebookView);
      await open();
    },
  };
}

/**
 * The lines of page 1 (which shows its date and title) and of any other
 * page, measured on a notebook of its own with the default layout.
 */
export async function measurePageRows(browser: Browser): Promise<[number, number]> {
  const probe = await openNotebook(browser, { pages: ['', ''] });
  const rows = await probe.page.evaluate(() => [1, 2].map((n) => window.__folioNotebookView!.rows(n)));
  await probe.context.close();
  return rows as [number, number];
}

/** Drags from the left page's text onto the right page's: a selection across the spread. */
export async function selectAcrossSpread(nb: OpenNotebook): Promise<void> {
  const from = (await nb.text(1).boundingBox())!;
  const to = (await nb.text(2).boundingBox())!;
  await nb.page.mouse.move(from.x + 60, from.y + 10);
  await nb.page.mouse.down();
  await nb.page.mouse.move(to.x + 40, to.y + 10, { steps: 8 });
  await nb.page.mouse.up();
}

/**
 * The flow has come to rest: no turn, no queued text, no undo or redo
 * under way (one may wait for its page's turn), the text of all pages the
 * same over two looks 150 ms apart, and (when `fitting`) no page past its
 * limit. After an undo or redo step a page may stand past its
 * limit until its next edit: a flow move undone apart from the change that
 * caused it brings back the moment before the cut, and undo starts no flow.
 */
export async function flowAtRest(nb: OpenNotebook, fitting = true): Promise<void> {
  let last = '';
  await expect
    .poll(
      async () => {
        const now = await nb.page.evaluate(() => window.__folioNotebookView!.text());
        const calm =
          now === last &&
          (await nb.page.evaluate(async (fit) => {
            const v = window.__folioNotebookView!;
            return (
              !v.turning() &&
              v.queueSize() === 0 &&
              !v.queueRunning() &&
              !window.__folioStore!.journal.stepUnderWay() &&
              (!fit || (await v.violations()).length === 0)
            );
          }, fitting));
        last = now;
        return calm;
      },
      { timeout: 20_000, interval: 150 },
    )
    .toBe(true);
}

/** Pastes `html` into the page editor on `side` as the clipboard would. */
export async function pasteHtml(nb: OpenNotebook, html: string, side: 'left' | 'right' = 'left'): Promise<void> {
  await nb.page.evaluate(
    ([text, selector]) => {
      const data = new DataTransfer();
      data.setData('text/html', text);
      document.querySelector(selector)!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    [html, `.page.${side} .ProseMirror`] as const,
  );
}

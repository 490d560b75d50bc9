import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { callDrive, openDrivePage, signInPage, useDriveBed } from '../support/drivePage';
import type { DriveSyncStats } from '../../web/drive/driveSync';

// Two computers syncing one notebook through the local fake of Drive, each
// page with its own storage and its own clock, the second one set two hours
// apart from the first; and two whose runs overlap.

const TWO_HOURS = 2 * 3_600_000;

const bed = useDriveBed();
const opened: Page[] = [];

beforeEach(() => {
  bed.fake.state.files.clear();
  bed.fake.faults.clear();
});
afterEach(async () => {
  for (const page of opened.splice(0)) await page.close();
});

/** A computer whose clock runs `offsetMs` from this one's, signed in. */
async function computer(offsetMs: number): Promise<Page> {
  const page = await openDrivePage(bed.browser, bed.fake, true, offsetMs);
  opened.push(page);
  await signInPage(page, bed.fake);
  return page;
}

function addNotebook(page: Page, title: string, html: string): Promise<string> {
  return page.evaluate(
    async ([t, h]) => {
      const store = (window as any).__folioStore;
      const notebook = await store.createNotebook(t, '', '', 'classic');
      const [first] = await store.loadPages(notebook.id);
      await store.updatePage(first.id, { contentHTML: h });
      return notebook.id as string;
    },
    [title, html] as const,
  );
}

function edit(page: Page, id: string, html: string): Promise<void> {
  return page.evaluate(
    async ([nb, h]) => {
      const store = (window as any).__folioStore;
      const [first] = await store.loadPages(nb);
      await store.updatePage(first.id, { contentHTML: h });
    },
    [id, html] as const,
  );
}

async function sync(page: Page): Promise<DriveSyncStats> {
  const outcome = await callDrive<DriveSyncStats>(page, 'syncDrive');
  if ('failed' in outcome) throw new Error(outcome.message);
  return outcome;
}

/** The first page of every notebook on the computer. */
function firstPages(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const store = (window as any).__folioStore;
    const out: string[] = [];
    for (const notebook of await store.db.notebooks.toArray()) {
      const [first] = await store.loadPages(notebook.id);
      out.push(first.contentHTML);
    }
    return out;
  });
}

/** What the Drive file of notebook `id` holds now. */
function inDrive(id: string): string {
  const file = [...bed.fake.state.files.values()].find((f) => f.appProperties.nbId === id && !f.trashed);
  return file?.versions.at(-1)?.toString() ?? '';
}

/** Two computers on the same clock, each holding "Journal" in step with Drive. */
async function journalOnBoth(): Promise<{ first: Page; second: Page; id: string }> {
  const first = await computer(0);
  const second = await computer(0);
  const id = await addNotebook(first, 'Journal', '<p>one</p>');
  expect(await sync(first)).toMatchObject({ uploaded: 1 });
  expect(await sync(second)).toMatchObject({ downloaded: 1, uploaded: 0 });
  return { first, second, id };
}

/** What every notebook file in Drive, outside its trash, holds now. */
function currentInDrive(): string[] {
  return [...bed.fake.state.files.values()]
    .filter((file) => !file.trashed && file.appProperties.nbId)
    .map((file) => file.versions.at(-1)?.toString() ?? '');
}

describe('two computers with clocks apart', () => {
  it.each([
    ['behind', -TWO_HOURS],
    ['ahead', TWO_HOURS],
  ])('with the second %s, each one’s edits of the notebook the other wrote last go up', async (_name, offset) => {
    const first = await computer(0);
    const second = await computer(offset);
    const id = await addNotebook(first, 'Journal', '<p>first, one</p>');
    expect(await sync(first)).toMatchObject({ uploaded: 1 });
    expect(await sync(second)).toMatchObject({ downloaded: 1, uploaded: 0 });

    // Each edit is made on the notebook the other computer uploaded last.
    const turns: [Page, string][] = [
      [second, '<p>second, one</p>'],
      [first, '<p>first, two</p>'],
      [second, '<p>second, two</p>'],
      [first, '<p>first, three</p>'],
    ];
    for (const [page, html] of turns) {
      // Brings the other's version in as a copy, the notebook itself untouched.
      await sync(page);
      await edit(page, id, html);
      const stats = await sync(page);
      expect(stats.uploaded, `the edit "${html}"`).toBeGreaterThanOrEqual(1);
      expect(inDrive(id)).toContain(html);
    }
    // Quiet once the copies have gone round and both hold everything.
    for (let round = 0; round < 3; round += 1) {
      await sync(second);
      await sync(first);
    }
    expect(await sync(second)).toMatchObject({ uploaded: 0, downloaded: 0 });
    expect(await sync(first)).toMatchObject({ uploaded: 0, downloaded: 0 });
    // Every version that went up is on both computers.
    const everyVersion = new Set(turns.map(([, html]) => html));
    for (const page of [first, second]) expect(new Set(await firstPages(page))).toEqual(everyVersion);
  });
});

describe('a clock put right', () => {
  it.each([
    ['an edit of the notebook made while the clock was ahead', 'edit'],
    ['an edit of its other page', 'second page'],
  ])('after the clock is set back two hours, %s goes up', async (_name, what) => {
    const page = await computer(TWO_HOURS);
    const id = await addNotebook(page, 'Journal', '<p>ahead</p>');
    await page.evaluate((nb) => (window as any).__folioStore.insertPage(nb), id);
    expect(await sync(page)).toMatchObject({ uploaded: 1 });
    await page.clock.setSystemTime(Date.now());
    if (what === 'edit') {
      await edit(page, id, '<p>after the clock was put right</p>');
    } else {
      await page.evaluate(async (nb) => {
        const store = (window as any).__folioStore;
        const pages = await store.loadPages(nb);
        await store.updatePage(pages[1].id, { contentHTML: '<p>after the clock was put right</p>' });
      }, id);
    }
    expect(await sync(page)).toMatchObject({ uploaded: 1 });
    expect(inDrive(id)).toContain('after the clock was put right');
    expect(await sync(page)).toMatchObject({ uploaded: 0, downloaded: 0 });
  });
});

describe('two computers syncing at the same moment', () => {
  it('an edit whose upload the other computer replaced unseen goes up again, and the other edit stays too', async () => {
    const { first, second, id } = await journalOnBoth();
    await edit(first, id, '<p>one</p><p>first edit</p>');
    await edit(second, id, '<p>one</p><p>second edit</p>');

    // The second computer lists the folder, then its upload waits until the
    // first computer's whole run has replaced the file it listed.
    let reached!: () => void;
    const atUpload = new Promise<void>((resolve) => (reached = resolve));
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    await second.route(
      (url) => url.pathname.startsWith('/upload/'),
      async (route) => {
        reached();
        await released;
        await route.continue();
      },
    );
    const secondRun = sync(second);
    await atUpload;
    expect(await sync(first)).toMatchObject({ uploaded: 1 });
    release();
    expect(await secondRun).toMatchObject({ uploaded: 1 });
    await second.unroute((url) => url.pathname.startsWith('/upload/'));
    expect(inDrive(id)).toContain('second edit');

    for (let round = 0; round < 3; round += 1) {
      await sync(first);
      await sync(second);
    }
    expect(await sync(first)).toMatchObject({ uploaded: 0, downloaded: 0 });
    expect(await sync(second)).toMatchObject({ uploaded: 0, downloaded: 0 });
    const current = currentInDrive();
    for (const edit of ['first edit', 'second edit']) {
      expect(current.some((content) => content.includes(edit)), edit).toBe(true);
    }
  });
});

describe('two computers editing the same notebook', () => {
  it('the version a run replaces is in a Drive file of its own when the run ends, so trashing its copy there keeps the other edit backed up', async () => {
    const { first, second, id } = await journalOnBoth();
    await edit(first, id, '<p>one</p><p>first edit</p>');
    expect(await sync(first)).toMatchObject({ uploaded: 1 });
    await edit(second, id, '<p>one</p><p>second edit</p>');
    // The first computer's version arrives as a copy, and the second's
    // own edit replaces it in the notebook's file.
    expect(await sync(second)).toMatchObject({ downloaded: 1 });
    expect(inDrive(id)).toContain('second edit');
    // The user there has no use for the copy and moves it to the trash.
    await second.evaluate(async (nb) => {
      const store = (window as any).__folioStore;
      const notebooks: { id: string }[] = await store.db.notebooks.toArray();
      for (const notebook of notebooks) if (notebook.id !== nb) await store.trashNotebook(notebook.id);
    }, id);

    for (let round = 0; round < 3; round += 1) {
      await sync(first);
      await sync(second);
    }
    // The first computer still holds its edit unchanged, and has it in Drive.
    expect(await firstPages(first)).toContain('<p>one</p><p>first edit</p>');
    const current = currentInDrive();
    for (const edit of ['first edit', 'second edit']) {
      expect(current.some((content) => content.includes(edit)), edit).toBe(true);
    }
  });
});

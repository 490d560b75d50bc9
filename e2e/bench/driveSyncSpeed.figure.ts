import { afterAll, beforeAll, it } from 'vitest';
import { DB_NAME } from '../../web/data/constants';
import { startSyncRig, type SyncRig } from '../support/syncModel/rig';

// A sync run that has nothing to change, over 200 notebooks of 20 pages, in
// the real host against the local fake; beside it the floor of the same
// listing request plus one bare IndexedDB pass over the pages, in the same
// engine.

const NOTEBOOKS = 200;
const PAGES = 20;
const RUNS = 5;

let rig: SyncRig;
beforeAll(async () => {
  rig = await startSyncRig(1);
  await rig.copies[0].connect();
}, 120_000);
afterAll(async () => {
  await rig?.stop();
});

it(`a sync run with nothing to change over ${NOTEBOOKS} notebooks of ${PAGES} pages`, async () => {
  const page = rig.copies[0].page;
  const access = await page.evaluate(async () => (await (window as any).__folioDrive.readDriveTokens()).access);
  await page.evaluate(
    async (notebooks, pages) => {
      const { db } = (window as any).__folioStore;
      const now = Date.now() - 60_000;
      const paragraph = '<p>' + 'The morning light fell across the garden path. '.repeat(12) + '</p>';
      for (let n = 0; n < notebooks; n++) {
        const id = crypto.randomUUID();
        const notebook = { id, title: `Notebook ${n}`, owner: '', startDate: '', theme: 'classic' };
        await db.notebooks.add({ ...notebook, createdAt: now, updatedAt: now });
        await db.pages.bulkAdd(
          Array.from({ length: pages }, (_, p) => ({
            id: crypto.randomUUID(),
            notebookId: id,
            pageNumber: p + 1,
            title: '',
            date: '',
            contentHTML: paragraph.repeat(3),
            images: [],
            shapes: [],
            ink: null,
            tags: [],
            bookmarked: false,
            createdAt: now,
            updatedAt: now + p,
          })),
        );
      }
    },
    NOTEBOOKS,
    PAGES,
  );
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const figures = await page.evaluate(
    async (runs, dbName, access) => {
      const drive = (window as any).__folioDrive;
      // Interactive: a background call would join the app's own timed run,
      // which starts 8 s after launch and on a busy machine falls inside the
      // filling above, so that it uploads only the notebooks made by then
      // and the next measured run uploads the rest. An interactive call
      // waits for such a run and makes its own.
      const first = await drive.syncDrive({ interactive: true });
      if (first.uploaded === 0) throw new Error('the first run uploaded nothing');
      const folderId = await drive.ensureDriveFolder();
      const base = drive.driveSettings().apiOrigin;
      const sync: number[] = [];
      const floor: number[] = [];
      const stamps: number[] = [];
      const listed: number[] = [];
      const store = (window as any).__folioStore;
      for (let run = 0; run < runs; run++) {
        let t = performance.now();
        const stats = await drive.syncDrive({ interactive: true });
        sync.push(performance.now() - t);
        if (stats.uploaded || stats.downloaded) throw new Error(`a run changed something: ${JSON.stringify(stats)}`);

        t = performance.now();
        const q = encodeURIComponent(`'${folderId}' in parents and trashed=false`);
        let files = 0;
        let pageToken = '';
        do {
          const url =
            `${base}/drive/v3/files?q=${q}&pageSize=200&fields=nextPageToken,files(id,name,appProperties,version)` +
            (pageToken ? `&pageToken=${encodeURIComponent(pageToken)}` : '');
          const answer = await (await fetch(url, { headers: { Authorization: `Bearer ${access}` } })).json();
          files += answer.files.length;
          pageToken = answer.nextPageToken ?? '';
        } while (pageToken);
        const rows = await new Promise<number>((resolve, reject) => {
          const open = indexedDB.open(dbName);
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const all = open.result.transaction('pages').objectStore('pages').getAll();
            all.onerror = () => reject(all.error);
            all.onsuccess = () => {
              open.result.close();
              resolve(all.result.length);
            };
          };
        });
        floor.push(performance.now() - t);
        listed.push(files, rows);

        // Where a run's time goes beyond the floor: one change-stamp query
        // per notebook, as the upload pass makes them.
        t = performance.now();
        for (const notebook of await store.db.notebooks.toArray()) {
          await store.computeChangeStamp(notebook.id, notebook.updatedAt);
        }
        stamps.push(performance.now() - t);
      }
      return { sync, floor, stamps, listed };
    },
    RUNS,
    DB_NAME,
    access,
  );
  if (figures.listed[0] !== NOTEBOOKS || figures.listed[1] !== NOTEBOOKS * PAGES) {
    throw new Error(`the floor read ${figures.listed[0]} files and ${figures.listed[1]} pages`);
  }
  const sync = median(figures.sync);
  const floor = median(figures.floor);
  console.log(
    `drive: sync run with nothing to change, ${NOTEBOOKS} notebooks of ${PAGES} pages: ${sync.toFixed(0)} ms; ` +
      `floor (the listing request + one IndexedDB pass over the pages) ${floor.toFixed(0)} ms; ` +
      `ratio ${(sync / floor).toFixed(2)}x (target 1.5x or less; median of ${RUNS})`,
  );
  console.log(
    `drive: the change stamps of those notebooks, one query per notebook as a run reads them: ` +
      `${median(figures.stamps).toFixed(0)} ms (median of ${RUNS})`,
  );
});

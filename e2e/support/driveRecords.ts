// The Drive sync's bookkeeping as the app keeps it in its database: the last
// run, the records of each Drive folder and the removal queue, read and set
// through the store's test hook.
import type { Page } from 'puppeteer-core';
import type { SyncRecords } from '../../web/drive/syncRecords';

export type StoredRecords = SyncRecords;

export interface StoredBookkeeping {
  /** The last run: undefined until one named its folder. */
  state?: { lastSync?: number; folderId?: string };
  /**
   * The records of the folder of the last run, or of the folder asked for;
   * a record never written reads as {}.
   */
  records: StoredRecords;
  pendingRemove: string[];
}

export function readDriveRecords(page: Page, folderId?: string): Promise<StoredBookkeeping> {
  return page.evaluate(async (folder) => {
    const db = (window as any).__folioStore.db;
    const read = async (key: string) => (await db.bookkeeping.get(key))?.value;
    const state = await read('drive:state');
    const stored = (await read(`drive:records:${folder ?? state?.folderId ?? ''}`)) ?? {};
    const records: Record<string, unknown> = {};
    for (const name of ['files', 'seen', 'alias', 'skipped', 'needs', 'sent', 'localStamps', 'localMarks', 'titles']) records[name] = stored[name] ?? {};
    return { state, records: records as any, pendingRemove: (await read('drive:pendingRemove')) ?? [] };
  }, folderId ?? null);
}

/** Sets some records of the folder, as a run would have left them. */
export function setDriveRecords(page: Page, folderId: string, patch: Partial<StoredRecords>): Promise<void> {
  return page.evaluate(
    async (folder, values) => {
      const db = (window as any).__folioStore.db;
      const key = `drive:records:${folder}`;
      const stored = (await db.bookkeeping.get(key))?.value ?? {};
      await db.bookkeeping.put({ key, value: { ...stored, ...values } });
    },
    folderId,
    patch,
  );
}

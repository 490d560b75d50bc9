import { resetStore } from '../test/fakeIndexedDb';
import { beforeEach, describe, expect, it, vi } from 'vitest';

// Records an earlier version kept in local storage, taken over once into the
// bookkeeping table. Each case loads the modules afresh: the take-over runs
// once per start of the app.
async function fresh() {
  vi.resetModules();
  const bookkeeping = await import('./driveBookkeeping');
  const records = await import('../drive/syncRecords');
  const raw = await import('./bookkeeping');
  return { ...bookkeeping, ...records, ...raw };
}

const LEGACY = {
  'fv:drive:state': { lastSync: 5, folderId: 'folder-1' },
  'fv:drive:files': { n1: 'file-1' },
  'fv:drive:seen': { n1: 42 },
  'fv:drive:alias': { n2: 'remote-2' },
  'fv:drive:skipped': { r3: 7 },
  'fv:drive:needsDecision': { r4: 'Trip' },
  'fv:drive:sent': { n1: 43 },
  'fv:drive:localStamps': { n1: 41 },
  'fv:drive:titles': { n1: 'Diary' },
  'fv:drive:pendingRemove': ['gone-1'],
};
const KEPT = { 'fv:drive:connected': true, 'fv:drive:storageFull': true, 'fv:drive:deleteRemote': '1' };

function storeLegacy(values: Record<string, unknown>) {
  for (const [key, value] of Object.entries(values)) localStorage.setItem(key, JSON.stringify(value));
}

const driveKeysLeft = () => Object.keys(localStorage).filter((key) => key.startsWith('fv:drive:')).sort();

beforeEach(async () => {
  localStorage.clear();
  await resetStore();
});

describe('taking over the sync records of local storage', () => {
  it('moves every record into the table under its folder, once, and stops using the keys', async () => {
    storeLegacy({ ...LEGACY, ...KEPT });
    const m = await fresh();
    expect(await m.readSyncRecords('folder-1')).toEqual({
      files: { n1: 'file-1' },
      seen: { n1: 42 },
      alias: { n2: 'remote-2' },
      skipped: { r3: 7 },
      needs: { r4: 'Trip' },
      sent: { n1: 43 },
      localStamps: { n1: 41 },
      localMarks: {},
      titles: { n1: 'Diary' },
      uploadedOver: {},
      fingerprints: {},
      oversize: {},
    });
    expect(await m.readDriveState()).toEqual({ lastSync: 5, folderId: 'folder-1' });
    expect(await m.pendingDriveRemovals()).toEqual(['gone-1']);
    // The preference and the two flags are no bookkeeping: they stay.
    expect(driveKeysLeft()).toEqual(Object.keys(KEPT).sort());

    // Written again by an old copy: the table's records win at the next start.
    storeLegacy({ 'fv:drive:files': { stale: 'x' } });
    const again = await fresh();
    expect((await again.readSyncRecords('folder-1')).files).toEqual({ n1: 'file-1' });
    expect(driveKeysLeft()).toEqual(Object.keys(KEPT).sort());
  });

  it('gives records of no named folder to the first folder that uses them', async () => {
    storeLegacy({ 'fv:drive:files': { n1: 'file-1' }, 'fv:drive:seen': 'not a record' });
    localStorage.setItem('fv:drive:alias', '{not json');
    const m = await fresh();
    const records = await m.readSyncRecords('folder-2');
    expect(records).toMatchObject({ files: { n1: 'file-1' }, seen: {}, alias: {} });
    await m.writeSyncRecords('folder-2', records);
    expect(await m.readBookkeeping('drive:records:')).toBeUndefined();
    expect((await m.readSyncRecords('folder-3')).files).toEqual({});
  });

  it('keeps records of each folder apart and drops entries of the wrong type', async () => {
    const m = await fresh();
    await m.writeBookkeeping('drive:records:a', { files: { n1: 'f1', bad: 3 }, seen: { n1: 'x', n2: 9 } });
    expect(await m.readSyncRecords('a')).toMatchObject({ files: { n1: 'f1' }, seen: { n2: 9 } });
    expect((await m.readSyncRecords('b')).files).toEqual({});
  });
});

import { resetStore } from '../test/fakeIndexedDb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createNotebook, trashNotebook } from '../data/notebooks';
import { UPDATE_TEXTS as T } from './constants';
import {
  UpdateError,
  cutNotes,
  installUpdate,
  safetyCopyStamp,
  updateErrorText,
  updateProgressText,
  type UpdateProgress,
} from './installUpdate';

const host = vi.hoisted(() => ({
  calls: [] as string[],
  invoke: vi.fn(),
  events: [] as unknown[],
  install: vi.fn(),
  restart: vi.fn(),
}));

vi.mock('../platform/host', async (original) => ({
  ...(await original<typeof import('../platform/host')>()),
  invoke: host.invoke,
}));
vi.mock('../platform/shellServices', () => ({
  downloadAndInstallUpdate: host.install,
  restart: host.restart,
}));

beforeEach(async () => {
  await resetStore();
  host.calls.length = 0;
  host.invoke.mockReset().mockImplementation(async (name: string, _bytes: Uint8Array, options: { headers: Record<string, string> }) => {
    host.calls.push(`${name} ${options.headers['x-stamp']} ${options.headers['x-name']}`);
    return '/path';
  });
  host.install.mockReset().mockImplementation(async (_handle: number, onEvent: (e: unknown) => void) => {
    host.calls.push('download');
    for (const event of host.events) onEvent(event);
  });
  host.restart.mockReset().mockResolvedValue(undefined);
});

async function run(): Promise<(string | null)[]> {
  const seen: UpdateProgress[] = [];
  await installUpdate(3, (p) => seen.push(p));
  return seen.map((p) => (p.step === 'download' && p.percent !== null ? `${p.percent}%` : p.step));
}

describe('installUpdate', () => {
  it('copies every notebook, the trash included, into one run folder before downloading', async () => {
    const a = await createNotebook('Trip', '', '2026-01-01', 'classic');
    await createNotebook('Путь', '', '2026-01-01', 'classic');
    const c = await createNotebook('Old', '', '2026-01-01', 'classic');
    await trashNotebook(c.id);
    host.events = [];
    await run();
    expect(host.calls).toHaveLength(4);
    expect(host.calls[3]).toBe('download');
    const stamps = new Set(host.calls.slice(0, 3).map((call) => call.split(' ')[1]));
    expect(stamps.size).toBe(1);
    expect([...stamps][0]).toMatch(/^\d{8}T\d{6}-from-1\.0\.9$/);
    expect(host.calls.some((call) => call.endsWith(` Trip-${a.id.slice(0, 6)}`))).toBe(true);
    expect(host.restart).toHaveBeenCalledOnce();
  });

  it('writes a retry of this run of the app into the run folder it already wrote', async () => {
    await createNotebook('Trip', '', '2026-01-01', 'classic');
    host.events = [];
    host.install.mockRejectedValueOnce("The update's signature does not match the file.");
    vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 2, 14, 9, 15, 2) });
    try {
      await expect(run()).rejects.toThrow();
      vi.setSystemTime(new Date(2026, 2, 14, 9, 20, 0));
      await run();
    } finally {
      vi.useRealTimers();
    }
    const writes = host.calls.filter((call) => call.startsWith('write_update_backup'));
    expect(writes).toHaveLength(2);
    expect(writes[0]).toBe(writes[1]);
  });

  it.each([
    ['a length of 200 in chunks of 50, 50 and 100', 200, ['25%', '50%', '100%']],
    ['no length', null, ['download', 'download', 'download']],
  ])('reports progress for %s', async (_label, length, expected) => {
    host.events = [
      { event: 'Started', contentLength: length },
      { event: 'Progress', chunkLength: 50 },
      { event: 'Progress', chunkLength: 50 },
      { event: 'Progress', chunkLength: 100 },
      { event: 'Finished' },
    ];
    expect(await run()).toEqual(['backup', 'download', ...expected, 'install', 'install']);
  });

  it('names the stage of each failure', async () => {
    await createNotebook('Trip', '', '2026-01-01', 'classic');
    host.invoke.mockRejectedValueOnce('Could not write /x: No space left on device (os error 28)');
    await expect(installUpdate(3, () => undefined)).rejects.toMatchObject({
      stage: 'backup',
      detail: 'Could not write /x: No space left on device (os error 28)',
    });
    expect(host.install).not.toHaveBeenCalled();

    host.install.mockRejectedValueOnce("The update's signature does not match the file.");
    await expect(installUpdate(3, () => undefined)).rejects.toMatchObject({ stage: 'install' });
    expect(host.restart).not.toHaveBeenCalled();

    host.restart.mockRejectedValueOnce('gone');
    await expect(installUpdate(3, () => undefined)).rejects.toMatchObject({ stage: 'restart', detail: 'gone' });
  });
});

describe('texts', () => {
  it.each([
    [new UpdateError('restart', 'gone'), T.restartFailed + ' Details: gone'],
    [new UpdateError('backup', 'full'), T.backupFailed + ' Details: full'],
    [new UpdateError('backup', ''), T.backupFailed],
    [new UpdateError('install', 'Could not write the update beside /usr/bin/app: Read-only file system (os error 30)'), T.readOnly],
    [new UpdateError('install', 'Could not write the update beside /opt/app: Permission denied (os error 13)'), T.readOnly],
    [new UpdateError('install', 'failed (os error 130)'), T.failed],
    [new UpdateError('install', ''), T.failed],
    ['plain failure', T.failed + ' Details: plain failure'],
  ])('%s', (failure, start) => {
    expect(updateErrorText(failure).startsWith(start)).toBe(true);
  });

  it('says where an update stopped when no detail came', () => {
    expect(new UpdateError('install', '').message).toBe('The update stopped at: install');
  });

  it.each([
    [{ step: 'backup', percent: null }, T.backupStep],
    [{ step: 'download', percent: null }, T.downloadStep],
    [{ step: 'download', percent: 7 }, `${T.downloadStep} 7%`],
    [{ step: 'install', percent: null }, T.installStep],
    [{ step: 'restart', percent: null }, T.restartStep],
  ] as const)('%j', (progress, text) => {
    expect(updateProgressText(progress)).toBe(text);
  });

  it('cuts notes at 1200 characters without halving a pair', () => {
    expect(cutNotes('x'.repeat(5000))).toHaveLength(1200);
    expect(cutNotes('x'.repeat(1199) + '😀tail')).toBe('x'.repeat(1199));
    expect(cutNotes('short')).toBe('short');
  });

  it('stamps the local time and the running version', () => {
    expect(safetyCopyStamp(new Date(2026, 2, 14, 9, 15, 2))).toBe('20260314T091502-from-1.0.9');
  });
});

import { afterAll, beforeAll, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display, type HostSession } from '../support/host';
import { startKeyring, type SessionKeyring } from '../support/keyring';
import { startFakeGoogle, type FakeGoogle } from '../support/fakeServer/google';

// Drive transfers in the real host against the local fake: a 50 MiB upload
// and download through uploadDriveFile/downloadDriveFile next to a bare fetch
// of the same bytes, and what the keychain read costs each Drive request.

const SIZE_MIB = 50;
const RUNS = 3;

let display: Display;
let home: string;
let keyring: SessionKeyring;
let fake: FakeGoogle;
let host: HostSession;
beforeAll(async () => {
  display = await startDisplay();
  home = makeHome();
  keyring = await startKeyring(home);
  fake = await startFakeGoogle();
  host = await launchHost({ home, display, env: { ...keyring.env, FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin } });
  await waitFor(() => host.page!.evaluate(() => '__folioDrive' in window), 'the Drive test hook');
});
afterAll(async () => {
  await host?.close();
  await fake?.server.close();
  keyring?.stop();
  removeHome(home);
  display?.stop();
});

it(`Drive transfers of ${SIZE_MIB} MiB`, async () => {
  const tokens = fake.state.issueTokens();
  const page = host.page!;
  await page.evaluate(
    (t) => (window as any).__folioDrive.storeDriveTokens({ ...t, expires: Date.now() + 3_000_000 }),
    tokens,
  );
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const upload = { drive: [] as number[], bare: [] as number[] };
  const download = { drive: [] as number[], bare: [] as number[] };
  const counted = { drive: [] as number[], bare: [] as number[] };
  let fileId = '';
  for (let run = 0; run < RUNS; run++) {
    const figures = await page.evaluate(
      async (size, id, access) => {
        const drive = (window as any).__folioDrive;
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i += 4096) bytes[i] = i & 0xff;
        const content = new Blob([bytes]);
        // The engine hands a new Blob's bytes over to its blob store on first
        // use: let that happen before either side is timed.
        await new Response(content).arrayBuffer();
        const meta = { name: 'Bench.diary', appProperties: { nbId: 'bench', stamp: '1', title: 'Bench' } };
        const base = drive.driveSettings().apiOrigin;
        let fileId: string = id || (await drive.uploadDriveFile(new Blob(['seed']), meta));
        const body = drive.multipartBody(content, meta, 'fvbench');
        let t = performance.now();
        await (
          await fetch(`${base}/upload/drive/v3/files/${fileId}?uploadType=multipart&fields=id`, {
            method: 'PATCH',
            headers: { Authorization: `Bearer ${access}`, 'Content-Type': 'multipart/related; boundary=fvbench' },
            body,
          })
        ).json();
        const uploadBare = performance.now() - t;
        t = performance.now();
        fileId = await drive.uploadDriveFile(content, meta, fileId);
        const uploadDrive = performance.now() - t;
        t = performance.now();
        const bare = await (
          await fetch(`${base}/drive/v3/files/${fileId}?alt=media`, { headers: { Authorization: `Bearer ${access}` } })
        ).blob();
        const downloadBare = performance.now() - t;
        // The least a download that counts its bytes as they come does: the
        // body read piece by piece in the page, then made a blob.
        t = performance.now();
        const reader = (
          await fetch(`${base}/drive/v3/files/${fileId}?alt=media`, { headers: { Authorization: `Bearer ${access}` } })
        ).body!.getReader();
        const pieces: Uint8Array[] = [];
        let counted = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          counted += value.byteLength;
          pieces.push(value);
        }
        const read = new Blob(pieces as BlobPart[]);
        const downloadCounted = performance.now() - t;
        t = performance.now();
        const blob: Blob = await drive.downloadDriveFile(fileId);
        const downloadDrive = performance.now() - t;
        if (blob.size !== size || bare.size !== size || read.size !== size || counted !== size) throw new Error('short download');
        return { fileId, uploadDrive, uploadBare, downloadDrive, downloadBare, downloadCounted };
      },
      SIZE_MIB * 1024 * 1024,
      fileId,
      tokens.access,
    );
    fileId = figures.fileId;
    const file = fake.state.files.get(fileId)!;
    file.versions.splice(0, file.versions.length - 1);
    upload.drive.push(figures.uploadDrive);
    upload.bare.push(figures.uploadBare);
    download.drive.push(figures.downloadDrive);
    download.bare.push(figures.downloadBare);
    counted.drive.push(figures.downloadDrive);
    counted.bare.push(figures.downloadCounted);
  }
  const keychain = await page.evaluate(async () => {
    const drive = (window as any).__folioDrive;
    const times: number[] = [];
    for (let i = 0; i < 20; i++) {
      const t = performance.now();
      await drive.getAccessToken();
      times.push(performance.now() - t);
    }
    return times;
  });
  const line = (name: string, figures: { drive: number[]; bare: number[] }, floor = 'bare fetch', target = 'target 1.3x or less') =>
    console.log(
      `drive: ${name} ${SIZE_MIB} MiB: ${median(figures.drive).toFixed(0)} ms, ${floor} ${median(figures.bare).toFixed(0)} ms, ` +
        `ratio ${(median(figures.drive) / median(figures.bare)).toFixed(2)}x (${target}; median of ${RUNS})`,
    );
  line('upload', upload);
  // The bare fetch hands its body to the engine's blob store unseen; the
  // download limit is counted as the bytes come, so they pass the page: the
  // target is against a fetch that reads and counts them too.
  line('download', download, 'bare fetch into a blob', 'not the target\'s floor: nothing counted');
  line('download', counted, 'bare fetch read and counted piece by piece');
  console.log(`drive: keychain read per Drive request: ${median(keychain).toFixed(1)} ms (median of 20)`);
});

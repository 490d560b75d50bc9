import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { labelShows, labelsAt, type Place } from '../support/helpLabels';
import { startFakeGoogle, type FakeGoogle } from '../support/fakeServer/google';
import { MANIFEST_PATH, buildSecretKey, signPayload, updateRoutes, type UpdateServerState } from '../support/fakeServer/updateRoutes';
import { launchHost, waitFor, type Display, type HostSession } from '../support/host';
import { startDriveHostBed, stopDriveHostBed } from '../support/driveHostBed';
import { openHostNotebook } from '../support/hostNotebook';
import type { SessionKeyring } from '../support/keyring';
import { makeStandInBrowser } from '../support/standInBrowser';

// The help in the real host, and the labels it quotes that only the desktop
// app shows: the shortcut, the notebooks folder, the update dialog against
// the fake update server, the Drive dialog against the fake Drive with a
// private keyring, and the colour map on the host's own engine.

const APP = resolve(process.env.FOLIO_APP ?? 'build/test/quillhaven-folioverse');
const FOLDER_MIME_TYPE = 'application/vnd.google-apps.folder';

let display: Display;
let keyring: SessionKeyring;
let fake: FakeGoogle;
let home: string;
let scratch: string;
let folder: string;
let host: HostSession;
let page: Page;
const updates: UpdateServerState = { offer: null, origin: '' };

beforeAll(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'folio-help-'));
  folder = join(scratch, 'Notebooks');
  mkdirSync(folder);
  ({ display, home, keyring, fake } = await startDriveHostBed(() => startFakeGoogle(updateRoutes(updates))));
  const browser = makeStandInBrowser();
  browser.control({});
  updates.origin = fake.server.origin;
  const payload = Buffer.from('a newer program');
  updates.offer = { version: '1.0.10', notes: 'Pages turn faster.', payload, minisig: signPayload(payload, buildSecretKey(APP), scratch) };
  host = await launchHost({
    home,
    display,
    env: {
      ...keyring.env,
      ...browser.env,
      PATH: browser.path,
      FOLIO_TEST_SERVICE_ORIGIN: fake.server.origin,
      FOLIO_TEST_UPDATE_ENDPOINT: fake.server.origin + MANIFEST_PATH,
      FOLIO_TEST_DIALOG_ANSWER: folder,
    },
  });
  page = host.page!;
  await waitFor(() => page.evaluate(() => '__folioStore' in window && '__folioDrive' in window), 'the test hooks');
  await page.evaluate(() => window.__folioStore.createNotebook('Diary', '', '', 'classic'));
}, 180_000);

afterAll(async () => {
  await stopDriveHostBed({ display, home, keyring, fake }, host);
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/** The labels of `place` that the page does not show, polled until none is missing. */
async function expectLabelsAt(place: Place) {
  const labels = labelsAt(place);
  const missing = async () => {
    const left: string[] = [];
    for (const label of labels) if (!(await page.evaluate(labelShows, label))) left.push(label);
    return left;
  };
  const left = await waitFor(async () => {
    const now = await missing();
    return now.length === 0 ? now : null;
  }, `the labels at ${place}`).catch(missing);
  expect(left, place).toEqual([]);
}

/** Clicks the visible button whose own text is `text`. */
async function clickButton(text: string) {
  await waitFor(
    () =>
      page.evaluate(
        (t) => [...document.querySelectorAll<HTMLButtonElement>('button')].some((b) => b.innerText.trim() === t && !b.disabled),
        text,
      ),
    `the button "${text}"`,
  );
  await page.evaluate(
    (t) => [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.innerText.trim() === t && !b.disabled)!.click(),
    text,
  );
}

/** Opens the home menu and clicks its item `label`. */
async function menuItem(label: string) {
  await page.waitForSelector('.menu-btn');
  if (!(await page.$('.home-menu'))) await page.click('.menu-btn');
  await page.waitForSelector('.home-menu');
  await page.evaluate(
    (l) => [...document.querySelectorAll<HTMLElement>('.home-menu-item')].find((item) => item.querySelector('.home-menu-label')?.textContent === l)!.click(),
    label,
  );
}

async function pressEscape(gone: string) {
  await page.keyboard.press('Escape');
  await waitFor(async () => (await page.$(gone)) === null, `${gone} to close`);
}

describe('the help and the labels it quotes, in the desktop app', () => {
  it('shelf in the desktop app', { timeout: 60_000 }, async () => {
    await page.waitForSelector('.mini-cover[title="Open Diary"]');
    await expectLabelsAt('shelf in the desktop app');
  });

  it('notebooks folder dialog, before and after a folder is chosen', { timeout: 90_000 }, async () => {
    await menuItem('Notebooks folder…');
    await page.waitForSelector('[role="dialog"][aria-label="Notebooks folder"]');
    await expectLabelsAt('notebooks folder dialog');
    await clickButton('Choose folder…');
    await expectLabelsAt('notebooks folder dialog with a folder');
    await pressEscape('[role="dialog"][aria-label="Notebooks folder"]');
  });

  it('update dialog with an offered update', { timeout: 90_000 }, async () => {
    // The check a few seconds after start may show it at any moment, also
    // over the menu opened to ask for it; either way the dialog comes.
    let asked = false;
    await waitFor(async () => {
      if (await page.$('[role="dialog"][aria-label="Update"]')) return true;
      if (!asked) {
        asked = await page.evaluate(() => {
          const item = [...document.querySelectorAll<HTMLElement>('.home-menu-item')].find(
            (candidate) => candidate.querySelector('.home-menu-label')?.textContent === 'Check for updates…',
          );
          if (item) item.click();
          else if (!document.querySelector('.home-menu')) document.querySelector<HTMLElement>('.menu-btn')?.click();
          return Boolean(item);
        });
      }
      return false;
    }, 'the update dialog', 60_000);
    await expectLabelsAt('update dialog with an offered update');
    await clickButton('Later');
    await waitFor(async () => (await page.$('[role="dialog"][aria-label="Update"]')) === null, 'the update dialog to close');
  });

  // After the update dialog: the check at start may show it on top.
  it('the help opens from the home menu with "Getting started" open, and Escape closes it', { timeout: 60_000 }, async () => {
    await menuItem('Help & tutorial');
    const dialog = await page.waitForSelector('[role="dialog"][aria-label="Help and tutorial"]');
    expect(await dialog!.$eval('.help-topic.open .help-topic-head', (head) => head.firstChild?.textContent)).toBe('Getting started');
    await pressEscape('[role="dialog"][aria-label="Help and tutorial"]');
  });

  it('Drive dialog before connecting, connected, and with a decision waiting', { timeout: 180_000 }, async () => {
    await menuItem('Google Drive backup…');
    await expectLabelsAt('Drive dialog before connecting');
    await clickButton('Connect Google Drive');
    await waitFor(() => page.evaluate(() => document.body.innerText.includes('Connected.')), 'the connection', 120_000);
    await expectLabelsAt('Drive dialog, connected');
    await pressEscape('[role="dialog"][aria-label="Google Drive"]');
    // An automatic run that met a clash leaves it waiting for the user.
    await page.evaluate(async () => {
      const db = (window as any).__folioStore.db;
      const { folderId } = (await db.bookkeeping.get('drive:state')).value;
      await db.bookkeeping.put({ key: `drive:records:${folderId}`, value: { needs: { 'remote-1': 'Diary' } } });
    });
    await menuItem('Google Drive backup…');
    await expectLabelsAt('Drive dialog with a decision waiting');
    await pressEscape('[role="dialog"][aria-label="Google Drive"]');
  });

  it('Drive folder the app makes', { timeout: 120_000 }, async () => {
    const result = await page.evaluate(async () => {
      const drive = (window as unknown as { __folioDrive: Record<string, () => Promise<unknown>> }).__folioDrive;
      try {
        if (!(await drive.isDriveConnected())) await drive.connectDrive();
        await drive.ensureDriveFolder();
        return 'ok';
      } catch (error) {
        return (error as Error).message ?? String(error);
      }
    });
    expect(result).toBe('ok');
    const folders = [...fake.state.files.values()].filter((file) => file.mimeType === FOLDER_MIME_TYPE && !file.trashed);
    expect(folders.map((file) => file.name)).toEqual(labelsAt('Drive folder the app makes'));
  });

  it('colour map in the desktop app', { timeout: 90_000 }, async () => {
    await openHostNotebook(page, ['<p>alpha beta gamma</p>', '<p>delta</p>']);
    await (await page.waitForSelector('[aria-label="Page 1 text"]'))!.click();
    await page.click('.formatting-toolbar button[aria-label="Text color"]');
    await page.waitForSelector('.color-pop');
    const custom = await page.$('.color-pop button[aria-label="Custom color"]');
    if ((await custom!.evaluate((b) => b.getAttribute('aria-pressed'))) !== 'true') await custom!.click();
    await page.waitForSelector('.custom-colour');
    // The host's engine offers the picker facility, so the button shows here
    // (a pick ends at once as cancelled, as the help says).
    expect(await page.evaluate(() => 'EyeDropper' in window)).toBe(true);
    await expectLabelsAt('colour map in the desktop app');
  });
});

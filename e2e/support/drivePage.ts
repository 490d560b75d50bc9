import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { appUrl, launchBrowser } from './browser';
import { startFakeGoogle, type FakeGoogle } from './fakeServer/google';

// The test build's page with its Drive services at the local fake, for the
// browser suites. The keychain commands are answered by a stand-in transport
// kept in the page's memory; the host end-to-end tests use the real one.

/** Only the keychain commands, kept in the page's memory. */
function installKeychainHost() {
  const secrets = new Map<string, string>();
  Object.assign(window, {
    __testSecrets: secrets,
    __folioHost: {
      invoke: async (name: string, args: { name: string; value: string }) => {
        // A keychain that fails as the host's does: with its sentence as plain text.
        const failure = (window as { __testKeychainFailure?: string }).__testKeychainFailure;
        if (failure && name.startsWith('secret_')) throw failure;
        if (name === 'secret_get') return secrets.get(args.name) ?? null;
        if (name === 'secret_set') return void secrets.set(args.name, args.value);
        if (name === 'secret_delete') return void secrets.delete(args.name);
        throw `Command ${name} not found`;
      },
      openBody: () => ({
        append: async () => undefined,
        invoke: async () => {
          throw 'no raw commands here';
        },
        discard: () => undefined,
      }),
      shell: async () => null,
      listen: () => () => undefined,
    },
  });
}

/**
 * A fresh page (its own storage) of the test build, its services at the
 * fake (as the host would say), with the stand-in keychain when `withHost`.
 * With `clockOffsetMs`, the page's clock runs that far from this one's, as
 * on a computer whose clock is set apart.
 */
export async function openDrivePage(
  browser: Browser,
  fake: FakeGoogle,
  withHost: boolean,
  clockOffsetMs?: number,
): Promise<Page> {
  const opened = await browser.newPage();
  if (clockOffsetMs !== undefined) await opened.clock.install({ time: Date.now() + clockOffsetMs });
  await opened.addInitScript((origin) => Object.assign(window, { __folioServiceOrigin: origin }), fake.server.origin);
  if (withHost) await opened.addInitScript(installKeychainHost);
  await opened.goto(appUrl('/'));
  await opened.waitForFunction(() => '__folioDrive' in window && '__folioStore' in window);
  return opened;
}

/** Puts a token pair of the fake into the page's keychain, as a sign-in would. */
export async function signInPage(
  page: Page,
  fake: FakeGoogle,
  expires = Date.now() + 3_500_000,
): Promise<{ access: string; refresh: string }> {
  const tokens = fake.state.issueTokens();
  await page.evaluate(
    (token) => (window as any).__testSecrets.set('google-drive-token', JSON.stringify(token)),
    { access: tokens.access, refresh: tokens.refresh, expires },
  );
  return tokens;
}

export type DriveOutcome<T> = T | { failed: string; message: string };

/**
 * Runs one `__folioDrive` function in the page; a failure comes back as
 * {failed: name, message}, a Blob as its size and short text.
 */
export function callDrive<T = unknown>(page: Page, name: string, ...args: unknown[]): Promise<DriveOutcome<T>> {
  return page.evaluate(
    async ([fn, list]) => {
      try {
        const value = await (window as any).__folioDrive[fn](...list);
        return value instanceof Blob ? { blobSize: value.size, text: value.size < 4096 ? await value.text() : '' } : value;
      } catch (error) {
        if (typeof error === 'string') return { failed: 'string', message: error };
        return { failed: (error as Error).name, message: (error as Error).message };
      }
    },
    [name, args] as const,
  );
}

/**
 * The engine and the fake of a suite: started before its tests, stopped
 * after them. Read its fields inside tests and hooks.
 */
export function useDriveBed(): { readonly browser: Browser; readonly fake: FakeGoogle } {
  const bed = {} as { browser: Browser; fake: FakeGoogle };
  beforeAll(async () => {
    bed.browser = await launchBrowser();
    bed.fake = await startFakeGoogle();
  });
  afterAll(async () => {
    await bed.browser?.close();
    await bed.fake?.server.close();
  });
  return bed;
}

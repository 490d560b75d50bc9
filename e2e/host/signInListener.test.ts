import { connect } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'puppeteer-core';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';

// The page's end of the bridge (src/shell/resources/hostbridge.js).
interface Bridge {
  invoke(name: string, args: unknown, headers: Record<string, string> | null): Promise<unknown>;
  listen(name: string, handler: (payload: unknown) => void): () => void;
}
type TestWindow = typeof globalThis & {
  __folioHost: Bridge;
  __folioServiceOrigin?: string;
  signInEvents: unknown[];
};

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

/** Sends one raw request to the loopback listener and reads the answer. */
function visit(port: number, request: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(request));
    let answer = '';
    socket.on('data', (d) => (answer += d.toString()));
    socket.on('end', () => resolve(answer));
    socket.on('error', reject);
  });
}

function refused(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1', () => {
      socket.destroy();
      resolve(false);
    });
    socket.on('error', () => resolve(true));
  });
}

async function startListening(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const w = globalThis as TestWindow;
    w.signInEvents ??= [];
    w.__folioHost.listen('oauth-code', (payload) => w.signInEvents.push(payload));
    return (await w.__folioHost.invoke('oauth_listen', {}, null)) as number;
  });
}

const events = (page: Page) => page.evaluate(() => (globalThis as TestWindow).signInEvents);

describe('sign-in listener and keyring commands through the running host', () => {
  it('hands the redirect and the short deadline to the page, and takes the fake address from the environment', async () => {
    const home = makeHome();
    const host = await launchHost({
      home,
      display,
      env: { FOLIO_TEST_SERVICE_ORIGIN: 'http://127.0.0.1:4321', FOLIO_TEST_OAUTH_DEADLINE_MS: '1500' },
    });
    try {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => '__folioHost' in globalThis), 'the bridge');
      expect(await page.evaluate(() => (globalThis as TestWindow).__folioServiceOrigin)).toBe('http://127.0.0.1:4321');

      const port = await startListening(page);
      const answer = await visit(port, 'GET /?state=s&code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
      expect(answer).toMatch(/^HTTP\/1\.1 200 OK\r\n[\s\S]*Return to Quillhaven: Folioverse/);
      await waitFor(async () => (await events(page)).length === 1, 'the redirect event');
      expect(await events(page)).toEqual(['/?state=s&code=c']);

      const waiting = await startListening(page);
      await waitFor(async () => (await events(page)).length >= 3, 'the time-out event', 15_000);
      // Two listeners on the page now hear each event.
      expect(await events(page)).toEqual(['/?state=s&code=c', 'timeout', 'timeout']);
      expect(await refused(waiting)).toBe(true);
    } finally {
      await host.close();
      removeHome(home);
    }
  });

  it('closes cleanly while a sign-in waits, and answers keyring failures later through the bridge', async () => {
    const home = makeHome();
    const host = await launchHost({
      home,
      display,
      env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${home}/no-bus` },
    });
    try {
      const page = host.page!;
      await waitFor(() => page.evaluate(() => '__folioHost' in globalThis), 'the bridge');
      expect(await page.evaluate(() => '__folioServiceOrigin' in globalThis)).toBe(false);
      const failure = await page.evaluate(() =>
        (globalThis as TestWindow).__folioHost.invoke('secret_get', { name: 'google-drive-token' }, null).catch(
          (error: unknown) => error,
        ),
      );
      expect(failure).toMatch(/^Could not read the system keychain: ./);

      const port = await startListening(page);
      expect(await refused(port)).toBe(false);
      expect(await host.close()).toBe(0);
      expect(await refused(port)).toBe(true);
    } finally {
      await host.close();
      removeHome(home);
    }
  });
});

import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCheckRunner, shouldShowResult, type UpdateCheckResult } from './checkForUpdate';
import { CHECK_EVERY_MS, CHECK_UPDATES_EVENT, FIRST_CHECK_MS, SNOOZE_KEY, UPDATE_TEXTS as T } from './constants';
import { UpdateDialog } from './UpdateDialog';

// A fake updater in place of the host's.
const updater = vi.hoisted(() => ({
  check: vi.fn(),
  install: vi.fn(),
  restart: vi.fn(),
  cancel: vi.fn(),
  verify: vi.fn(),
}));
vi.mock('../platform/shellServices', () => ({
  checkUpdate: updater.check,
  downloadAndInstallUpdate: updater.install,
  restart: updater.restart,
  cancelUpdateDownload: updater.cancel,
  verifyUpdate: updater.verify,
}));
vi.mock('../platform/appInfo', async (original) => ({
  ...(await original<typeof import('../platform/appInfo')>()),
  isDesktopApp: true,
}));
// An empty library: no safety copies to write.
vi.mock('../data/db', () => ({
  db: { notebooks: { toCollection: () => ({ primaryKeys: async () => [] }), get: async () => undefined } },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const offer = (version: string, extra: Record<string, unknown> = {}) => ({
  version,
  notes: 'Better pages',
  date: null,
  rawJson: { version, ...extra },
  handle: 1,
});

describe('which results are shown', () => {
  const available = (required: boolean): UpdateCheckResult => ({
    kind: 'available',
    version: '1.2.0',
    notes: '',
    required,
    update: 1,
  });
  const others: UpdateCheckResult[] = [
    { kind: 'current', version: '1.0.9' },
    { kind: 'error', message: 'x' },
    { kind: 'unsupported' },
  ];
  const rows: [string, UpdateCheckResult, boolean, boolean, boolean, boolean][] = [];
  for (const manual of [true, false])
    for (const putOff of [false, true])
      for (const snoozed of [false, true]) {
        rows.push(['available', available(false), manual, putOff, snoozed, manual || (!putOff && !snoozed)]);
        rows.push(['required', available(true), manual, putOff, snoozed, true]);
        for (const other of others) rows.push([other.kind, other, manual, putOff, snoozed, manual]);
      }
  it.each(rows)('%s, manual %s, put off %s, snoozed %s → %s', (_kind, result, manual, putOff, snoozed, shown) => {
    expect(shouldShowResult(result, manual, putOff, snoozed)).toBe(shown);
  });

  it('asks once for two checks in quick succession', async () => {
    let answer: (result: UpdateCheckResult) => void = () => undefined;
    const check = vi.fn(() => new Promise<UpdateCheckResult>((resolve) => (answer = resolve)));
    const shown: UpdateCheckResult[] = [];
    const run = createCheckRunner({
      check,
      isInstalling: () => false,
      putOffVersion: () => null,
      isSnoozed: () => false,
      show: (r) => shown.push(r),
      unhide: () => undefined,
    });
    const both = Promise.all([run(true), run(true)]);
    answer({ kind: 'current', version: '1.0.9' });
    await both;
    expect(check).toHaveBeenCalledOnce();
    expect(shown).toHaveLength(2);
  });
});

describe('UpdateDialog', () => {
  let container: HTMLDivElement;
  let root: Root;

  const dialog = () => container.querySelector('[role="dialog"]');
  const button = (text: string) =>
    [...container.querySelectorAll('button')].find((b) => b.textContent === text) as HTMLButtonElement | undefined;
  const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
  const manualCheck = () => act(async () => void window.dispatchEvent(new Event(CHECK_UPDATES_EVENT)));
  const click = (element: Element) => act(async () => void (element as HTMLElement).click());
  /** Clicks, then waits (the safety copies load their modules) until `done` holds. */
  const clickUntil = async (element: Element, done: () => void) => {
    await click(element);
    await vi.waitFor(
      async () => {
        await act(async () => undefined);
        done();
      },
      { timeout: 10000 },
    );
  };

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date(2026, 0, 1) });
    localStorage.clear();
    updater.check.mockReset();
    updater.install.mockReset().mockResolvedValue(undefined);
    updater.restart.mockReset().mockResolvedValue(undefined);
    updater.cancel.mockReset().mockResolvedValue(false);
    updater.verify.mockReset().mockResolvedValue(undefined);
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    act(() => root.render(<UpdateDialog />));
  });

  afterEach(() => {
    act(() => root.unmount());
    container.remove();
    vi.useRealTimers();
  });

  it('offers an update 5 s after start; "Later" keeps later automatic checks quiet, not a manual one', async () => {
    updater.check.mockResolvedValue(offer('1.0.10'));
    await advance(FIRST_CHECK_MS - 1);
    expect(updater.check).not.toHaveBeenCalled();
    await advance(1);
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.availableHeading);
    expect(dialog()?.textContent).toContain(T.readyBody('1.0.10', '1.0.9'));

    await click(button(T.later)!);
    expect(dialog()).toBeNull();
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!).version).toBe('1.0.10');

    // The snooze ends after 3 days, but the version stays put off for this run.
    await advance(CHECK_EVERY_MS * 13);
    expect(updater.check).toHaveBeenCalledTimes(14);
    expect(dialog()).toBeNull();
    // A newer version speaks up at once.
    updater.check.mockResolvedValue(offer('1.0.11'));
    await advance(CHECK_EVERY_MS);
    expect(dialog()?.textContent).toContain('1.0.11');
    await click(button(T.later)!);

    updater.check.mockResolvedValue(offer('1.0.11'));
    await manualCheck();
    expect(dialog()?.textContent).toContain('1.0.11');
  });

  it('shows a required update at every automatic check, with no way to put it off', async () => {
    localStorage.setItem(SNOOZE_KEY, JSON.stringify({ version: '1.2.0', until: Date.now() + 1e9 }));
    updater.check.mockResolvedValue(offer('1.2.0', { minimumVersion: '1.1.0' }));
    await advance(FIRST_CHECK_MS);
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.requiredHeading);
    expect(dialog()?.textContent).toContain(T.requiredLine);
    expect(button(T.later)).toBeUndefined();
    await click(container.querySelector('.modal-backdrop')!);
    expect(dialog()).not.toBeNull();
  });

  it('takes a required update as required only once its payload is signed; a failed one can be put off', async () => {
    // The manifest says required, but the payload's signature does not hold.
    updater.check.mockResolvedValue(offer('1.2.0', { required: true }));
    updater.verify.mockRejectedValue("The update's signature does not match the file.");
    await advance(FIRST_CHECK_MS);
    expect(updater.verify).toHaveBeenCalledWith(1);
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.availableHeading);
    expect(dialog()?.textContent).not.toContain(T.requiredLine);
    await click(button(T.later)!);
    expect(dialog()).toBeNull();

    // Signed: required, until installing it fails.
    updater.verify.mockResolvedValue(undefined);
    updater.install.mockRejectedValueOnce('Could not put the update in place of /x: Permission denied (os error 13)');
    await manualCheck();
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.requiredHeading);
    expect(button(T.later)).toBeUndefined();
    await clickUntil(button(T.updateNow)!, () => expect(container.querySelector('.error-text')).not.toBeNull());
    expect(button(T.tryAgain)).toBeDefined();
    await click(button(T.later)!);
    expect(dialog()).toBeNull();
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!).version).toBe('1.2.0');
  });

  it('shows failures of a manual check only', async () => {
    updater.check.mockRejectedValue('unreachable');
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    await advance(FIRST_CHECK_MS);
    expect(dialog()).toBeNull();
    await manualCheck();
    expect(container.querySelector('.error-text')?.textContent).toBe(T.offline);
    await click(button(T.close)!);
    expect(dialog()).toBeNull();

    updater.check.mockResolvedValue(null);
    await manualCheck();
    expect(dialog()?.textContent).toBe(T.currentHeading + T.currentBody('1.0.9') + T.close);
  });

  it('says so when the build has no update key, online or not', async () => {
    updater.check.mockRejectedValue('Updates are not set up in this build.');
    for (const online of [true, false]) {
      vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
      await manualCheck();
      expect(container.querySelector('.error-text')?.textContent).toBe('Updates are not set up in this build.');
      await click(button(T.close)!);
    }
  });

  it('installs, and a failed restart leaves the installed view', async () => {
    updater.check.mockResolvedValue(offer('1.0.10'));
    updater.restart.mockRejectedValue('The program file /x is missing or cannot be run.');
    await manualCheck();
    await clickUntil(button(T.updateNow)!, () => expect(updater.restart).toHaveBeenCalled());
    expect(updater.install).toHaveBeenCalledOnce();
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.installedHeading);
    expect(container.querySelector('.error-text')?.textContent).toBe(
      T.restartFailed + ' Details: The program file /x is missing or cannot be run.',
    );
    await click(button(T.notNow)!);
    expect(dialog()).toBeNull();
    // A manual check while installed only brings the dialog back.
    await manualCheck();
    expect(dialog()?.querySelector('h2')?.textContent).toBe(T.installedHeading);
    expect(updater.check).toHaveBeenCalledOnce();
    updater.restart.mockResolvedValue(undefined);
    await click(button(T.restartNow)!);
    expect(updater.restart).toHaveBeenCalledTimes(2);
  });

  it('lets a failed install start over with "Try again"', async () => {
    updater.check.mockResolvedValue(offer('1.0.10'));
    updater.install.mockRejectedValueOnce("The update's signature does not match the file.");
    await manualCheck();
    await clickUntil(button(T.updateNow)!, () => expect(container.querySelector('.error-text')).not.toBeNull());
    expect(container.querySelector('.error-text')?.textContent).toBe(
      T.failed + " Details: The update's signature does not match the file.",
    );
    await clickUntil(button(T.tryAgain)!, () => expect(updater.install).toHaveBeenCalledTimes(2));
  });

  it('"Cancel" stops the download and leaves the offer as it was, with no error', async () => {
    updater.check.mockResolvedValue(offer('1.0.10'));
    // A download that ends only when cancelled; the host answers the
    // download's failure before the cancel itself.
    let stop: (reason: string) => void = () => undefined;
    updater.install.mockImplementation(() => new Promise((_resolve, reject) => (stop = reject)));
    updater.cancel.mockImplementation(async () => {
      stop('The download was cancelled.');
      await Promise.resolve();
      return true;
    });
    await manualCheck();
    await clickUntil(button(T.updateNow)!, () => expect(button(T.cancel)).toBeDefined());
    expect(container.querySelector('[role="status"]')?.textContent).toBe(T.downloadStep);
    await clickUntil(button(T.cancel)!, () => expect(button(T.updateNow)?.disabled).toBe(false));
    expect(updater.cancel).toHaveBeenCalledOnce();
    expect(container.querySelector('.error-text')).toBeNull();
    expect(button(T.cancel)).toBeUndefined();
    expect(button(T.later)?.disabled).toBe(false);

    // A download that went past the point of cancelling fails as usual.
    updater.install.mockRejectedValueOnce("The update's signature does not match the file.");
    await clickUntil(button(T.updateNow)!, () => expect(container.querySelector('.error-text')).not.toBeNull());
    expect(updater.install).toHaveBeenCalledTimes(2);
  });

  it('releases its timers and listener when unmounted', async () => {
    updater.check.mockResolvedValue(null);
    expect(vi.getTimerCount()).toBe(2);
    act(() => root.unmount());
    expect(vi.getTimerCount()).toBe(0);
    await manualCheck();
    expect(updater.check).not.toHaveBeenCalled();
    root = createRoot(container); // for afterEach
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchHost, makeHome, removeHome, startDisplay, waitFor, type Display } from '../support/host';
import { chooseMenuItem } from '../support/nativeMenu';

const TITLE = 'Quillhaven: Folioverse';
// Items of the Edit menu, the first menu of the bar.
const ITEM = { undo: 0, redo: 1, selectAll: 5 } as const;

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(() => display?.stop());

describe('the Edit menu', () => {
  it('announces Undo and Redo to the page as host events', async () => {
    const home = makeHome();
    const host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await page.waitForFunction(() => 'host' in ((window as { __folioTest?: object }).__folioTest ?? {}));
      await page.evaluate(async () => {
        const { listen } = (window as unknown as { __folioTest: { host: typeof import('../../web/shell/host') } })
          .__folioTest.host;
        const heard: string[] = ((window as unknown as { heard: string[] }).heard = []);
        for (const name of ['qh-undo', 'qh-redo']) await listen(name, (e) => heard.push(`${e.event}:${e.payload}`));
      });
      const heard = () => page.evaluate(() => (window as unknown as { heard: string[] }).heard);
      await chooseMenuItem(display, TITLE, 0, ITEM.undo);
      await waitFor(async () => (await heard()).length === 1, 'the undo event');
      await chooseMenuItem(display, TITLE, 0, ITEM.redo);
      await waitFor(async () => (await heard()).length === 2, 'the redo event');
      expect(await heard()).toEqual(['qh-undo:null', 'qh-redo:null']);
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
    }
  });

  it('runs Select All on the web view', async () => {
    const home = makeHome();
    const host = await launchHost({ home, display });
    try {
      const page = host.page!;
      await page.evaluate(() => {
        const field = document.createElement('input');
        field.id = 'field';
        field.value = 'hello world';
        document.body.prepend(field);
        field.focus();
        field.setSelectionRange(0, 0);
      });
      await chooseMenuItem(display, TITLE, 0, ITEM.selectAll);
      await waitFor(
        () => page.evaluate(() => (document.getElementById('field') as HTMLInputElement).selectionEnd === 11),
        'the field to be selected',
      );
    } finally {
      expect(await host.close()).toBe(0);
      removeHome(home);
    }
  });
});

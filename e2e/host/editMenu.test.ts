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

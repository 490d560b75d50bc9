import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDisplay, waitFor, withHost, type Display } from '../support/host';
import { openHostNotebook } from '../support/hostNotebook';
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
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await page.waitForFunction(() => 'host' in ((window as { __folioTest?: object }).__folioTest ?? {}));
      await page.evaluate(async () => {
        const { listen } = (window as unknown as { __folioTest: { host: typeof import('../../web/platform/host') } })
          .__folioTest.host;
        const heard: string[] = ((window as unknown as { heard: string[] }).heard = []);
        for (const name of ['qh-undo', 'qh-redo'] as const) await listen(name, (e) => heard.push(`${e.event}:${e.payload}`));
      });
      const heard = () => page.evaluate(() => (window as unknown as { heard: string[] }).heard);
      await chooseMenuItem(display, TITLE, 0, ITEM.undo);
      await waitFor(async () => (await heard()).length === 1, 'the undo event');
      await chooseMenuItem(display, TITLE, 0, ITEM.redo);
      await waitFor(async () => (await heard()).length === 2, 'the redo event');
      expect(await heard()).toEqual(['qh-undo:null', 'qh-redo:null']);
    });
  });

  it('with the caret in page text performs one journal undo per Undo, and redoes it', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      await openHostNotebook(page, ['<p></p>', '<p></p>']);
      const text = () => page.evaluate(() => window.__folioNotebookView!.editorOf(1)!.getHTML());
      const steps = () => page.evaluate(() => (window.__folioStore!.journal.canUndoRedo('undo') as boolean));
      await page.click('.spread .page.left .ProseMirror');
      await page.keyboard.type('one');
      // A pause closes the step.
      await new Promise((resolve) => setTimeout(resolve, 700));
      await page.keyboard.type(' two');
      await waitFor(async () => (await text()) === '<p>one two</p>', 'the typing');

      // The caret stays in the page text while the menu is used.
      await chooseMenuItem(display, TITLE, 0, ITEM.undo);
      await waitFor(async () => (await text()) === '<p>one</p>', 'one undo');
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(await text()).toBe('<p>one</p>');
      expect(await steps()).toBe(true);
      await chooseMenuItem(display, TITLE, 0, ITEM.redo);
      await waitFor(async () => (await text()) === '<p>one two</p>', 'the redo');
    });
  });

  it('sends Undo to whoever takes the request, and otherwise to the focused field', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
      const page = host.page!;
      // The home screen's search field stands for any field outside the pages.
      await page.evaluate(() => {
        const field = document.createElement('input');
        field.id = 'field';
        document.body.prepend(field);
        field.focus();
      });
      await page.keyboard.type('typed');
      await page.evaluate(() => {
        const w = window as unknown as { taken: string[]; take: boolean };
        w.taken = [];
        w.take = true;
        window.addEventListener('qh-undo-redo', (e) => {
          if (!w.take) return;
          w.taken.push((e as CustomEvent<string>).detail);
          e.preventDefault();
        });
      });
      const field = () => page.evaluate(() => (document.getElementById('field') as HTMLInputElement).value);
      const taken = () => page.evaluate(() => (window as unknown as { taken: string[] }).taken);

      await chooseMenuItem(display, TITLE, 0, ITEM.undo);
      await waitFor(async () => (await taken()).length === 1, 'the request to be taken');
      expect(await field()).toBe('typed');

      await page.evaluate(() => ((window as unknown as { take: boolean }).take = false));
      await chooseMenuItem(display, TITLE, 0, ITEM.undo);
      // The engine undoes the field's typing in its own steps.
      await waitFor(async () => (await field()) !== 'typed', "the field's own undo");
      expect('typed'.startsWith(await field())).toBe(true);
      await chooseMenuItem(display, TITLE, 0, ITEM.redo);
      await waitFor(async () => (await field()) === 'typed', "the field's own redo");
      expect(await taken()).toEqual(['undo']);
    });
  });

  it('runs Select All on the web view', async () => {
    await withHost({ display, exitCode: 0 }, async (host) => {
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
    });
  });
});

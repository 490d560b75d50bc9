import type { Editor } from '@tiptap/core';
import type { Transaction } from '@tiptap/pm/state';
import { useEffect, useRef, type RefObject } from 'react';
import { JOIN_FROM_NEXT_EVENT, META_NO_FLOW, PULL_AFTER_MOUNT_MS } from './constants';
import { checkOverflow, joinFromNext, pullAfterChange, pullDue, pullOnOpen, type FlowPage, type PageFlow } from './flow';

const layOutAgain = new WeakMap<Editor, () => Promise<void>>();

/**
 * Lays a page out again without a change of its text: text that fits again
 * comes back first (`pull`), then text that does not fit goes on. Only on
 * the page's stored text as it is now: an editor made from an older copy
 * (the page list lags behind a write of the flow) would cut that copy, and
 * its save would then bring back text the write had moved away.
 */
async function layOut<P extends FlowPage>(editor: Editor, flow: RefObject<PageFlow<P>>, pull: boolean) {
  if (editor.isDestroyed || !(await (flow.current.holdsStored?.() ?? true)) || editor.isDestroyed) return;
  if (pull) pullOnOpen(editor, flow.current);
  checkOverflow(editor, flow.current, false);
}

/**
 * Lays the page of a live editor out again at once, as after a change of
 * its paper: text that fits again comes back from the page after it, then
 * text that does not fit goes on.
 */
export async function relayOutPage(editor: Editor): Promise<void> {
  await layOutAgain.get(editor)?.();
}

/**
 * Keeps a page editor's text within its page: after each change of the
 * text a pull-back (when it shrank, or one still owed from the editor's
 * opening) and then the overflow check run on the next animation frame; a
 * pull-back also runs shortly after the editor is created, and the join
 * when the page after this one asks for it. Text that does not fit is cut
 * as soon as that can be seen: on the frame after the editor opens, and
 * after every change of `layout` (the paper and page details that size the
 * text column), which also pulls text back when the column grew.
 */
export function usePageFlow<P extends FlowPage>(editor: Editor | null, flow: RefObject<PageFlow<P>>, layout = '') {
  useEffect(() => {
    if (!editor) return;
    layOutAgain.set(editor, () => layOut(editor, flow, true));
    // A web font that arrives late sets the text anew.
    const fontsLoaded = () => void layOut(editor, flow, false);
    document.fonts?.addEventListener('loadingdone', fontsLoaded);
    return () => {
      layOutAgain.delete(editor);
      document.fonts?.removeEventListener('loadingdone', fontsLoaded);
    };
  }, [editor, flow]);
  const laidOut = useRef<{ editor: Editor; layout: string } | null>(null);
  useEffect(() => {
    if (!editor) return;
    const relaid = laidOut.current?.editor === editor && laidOut.current.layout !== layout;
    laidOut.current = { editor, layout };
    const id = requestAnimationFrame(() => void layOut(editor, flow, relaid));
    return () => cancelAnimationFrame(id);
  }, [editor, flow, layout]);

  useEffect(() => {
    if (!editor) return;
    let size = editor.state.doc.content.size;
    const frames = new Set<number>();
    const nextFrame = (run: () => void) => {
      const id = requestAnimationFrame(() => {
        frames.delete(id);
        if (!editor.isDestroyed) run();
      });
      frames.add(id);
    };
    const onUpdate = ({ transaction }: { transaction: Transaction }) => {
      const now = editor.state.doc.content.size;
      if (transaction.getMeta(META_NO_FLOW)) {
        size = now;
        return;
      }
      if (pullDue(editor, transaction, now < size)) nextFrame(() => pullAfterChange(editor, flow.current));
      size = now;
      nextFrame(() => checkOverflow(editor, flow.current));
    };
    const onJoin = (event: Event) => {
      const { pageId } = (event as CustomEvent<{ pageId?: string }>).detail ?? {};
      if (pageId === flow.current.page.id && !editor.isDestroyed) joinFromNext(editor, flow.current);
    };
    editor.on('update', onUpdate);
    window.addEventListener(JOIN_FROM_NEXT_EVENT, onJoin);
    const timer = setTimeout(() => {
      if (!editor.isDestroyed) pullOnOpen(editor, flow.current);
    }, PULL_AFTER_MOUNT_MS);
    return () => {
      editor.off('update', onUpdate);
      window.removeEventListener(JOIN_FROM_NEXT_EVENT, onJoin);
      clearTimeout(timer);
      frames.forEach(cancelAnimationFrame);
    };
  }, [editor, flow]);
}

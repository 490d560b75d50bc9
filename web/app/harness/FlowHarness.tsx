import type { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import { EditorContent, useEditor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import { useEffect, useMemo, useRef, useState, type UIEvent } from 'react';
import '@fontsource/source-serif-4/400.css';
import '@fontsource/source-serif-4/600.css';
import { SpreadSelection } from '../../editor/extensions/spreadSelection';
import { pageStyle } from '../../editor/geometry';
import { pageExtensions } from '../../editor/pageExtensions';
import { PaperLines } from '../../editor/PaperLines';
import { pageSchema } from '../../document/schema';
import { JOIN_FROM_NEXT_EVENT } from '../../editor/pagination/constants';
import { prependOverflow, receiveOverflow, type PageFlow } from '../../editor/pagination/flow';
import { usePageFlow } from '../../editor/pagination/usePageFlow';
import { installFlowHooks, type FlowStore, type HarnessPage } from '../../editor/pagination/harness/flowHooks';
import '../../editor/page.css';
import './FlowHarness.css';

// Test builds only (`?flow-harness`): a spread of two live pages and a
// third page kept only as a record, with the notebook view's side of the
// text flow played here: overflow goes straight into the next live editor,
// or is written into the record of a page that is not on screen.

const resetScroll = (event: UIEvent<HTMLElement>) => {
  event.currentTarget.scrollTop = 0;
};

function FlowPageView({ store, index, lineSpacing }: { store: FlowStore; index: number; lineSpacing: number }) {
  const record = store.pages[index];
  const editor = useEditor({
    extensions: [...pageExtensions(), SpreadSelection],
    content: record.contentHTML,
    editorProps: {
      // Backspace at the very start of a page joins it up to the page before.
      handleKeyDown: (view, event) => {
        const { selection } = view.state;
        if (event.key !== 'Backspace' || !selection.empty || selection.from !== Selection.atStart(view.state.doc).from)
          return false;
        const previous = store.pages[index - 1];
        if (previous) window.dispatchEvent(new CustomEvent(JOIN_FROM_NEXT_EVENT, { detail: { pageId: previous.id } }));
        return true;
      },
    },
    // The page's own save, written at once so the record is always current.
    onUpdate: ({ editor: e }) => store.write(record.id, e.getHTML()),
  });
  const flow = useRef<PageFlow<HarnessPage>>(null!);
  flow.current = useMemo(
    () => ({
      page: store.pages[index],
      onOverflow: (_from, html, blocks, moveCaret) => {
        const next = store.pages[index + 1];
        const live = next && store.editors.get(next.id);
        if (live && !live.isDestroyed) receiveOverflow(live, html, blocks, moveCaret);
        else if (next) void store.writeLater(next.id, (present) => prependOverflow(pageSchema(), html, present));
      },
      getNext: () => {
        const next = store.pages[index + 1];
        return next ? { page: next, editor: store.editors.get(next.id) ?? null } : null;
      },
      writePageText: (pageId, expected, html) => store.writeIfUnchanged(pageId, expected, html),
    }),
    [store, index],
  );
  flow.current.page = store.pages[index];
  useEffect(() => {
    if (!editor) return;
    store.editors.set(record.id, editor);
    return () => void store.editors.delete(record.id);
  }, [editor, store, record.id]);
  usePageFlow(editor, flow);
  return (
    <div className={`page ${index === 0 ? 'left' : 'right'}`} data-page-id={record.id} style={pageStyle({ lineSpacing })}>
      <PaperLines unit={32 * lineSpacing} show />
      <div className="page-body" onScroll={resetScroll}>
        <div className="editor-wrap" onScroll={resetScroll}>
          <EditorContent editor={editor as Editor} className="tiptap-content" />
        </div>
      </div>
    </div>
  );
}

/**
 * A bare editor of the starter kit in a box of a page's text column, for
 * comparing the cost of a page editor's keystroke.
 */
function BareEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit], content: html });
  return (
    <div className="bare-editor">
      <EditorContent editor={editor as Editor} />
    </div>
  );
}

export default function FlowHarness() {
  const [lineSpacing, setLineSpacing] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [generation, setGeneration] = useState(0);
  const [bare, setBare] = useState<string | null>(null);
  const store = useMemo(
    () => installFlowHooks({ setLineSpacing, setZoom, setBare, reload: () => setGeneration((g) => g + 1) }),
    [],
  );
  return (
    <main className="flow-harness" data-testid="flow-harness">
      <div className="flow-harness-spread" style={{ transform: `scale(${zoom})` }}>
        {[0, 1].map((index) => (
          <FlowPageView key={`${generation}-${index}`} store={store} index={index} lineSpacing={lineSpacing} />
        ))}
      </div>
      {bare !== null && <BareEditor html={bare} />}
    </main>
  );
}

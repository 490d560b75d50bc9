import { Node as PMNode, type Fragment } from '@tiptap/pm/model';
import { Transform, type Step } from '@tiptap/pm/transform';
import { docToHtml, pageSchema } from '../../document/schema';
import { flowDoc } from './flow';
import { contentBottom, hasRoomForBlock, measurePage } from './measure';
import { withOffScreenPage, type PageLayout, type PaperLayout } from './offScreenPage';
import type { OverflowPlan } from './overflowPlan';
import { planPageOverflow } from './pageOverflow';
import { pullRounds, type PullPage } from './pullRounds';

/**
 * A stored page's text cut where a page editor of it would cut: what stays,
 * and the overflow for the page after it.
 */
export interface StoredCut {
  keep: string;
  rest: OverflowPlan;
}

/** No caret: nothing moves with the text. */
export const NO_CARET = -1;

/** The position at the end of the first `blocks` top-level blocks of `html`. */
export function caretAfterBlocks(html: string, blocks: number): number {
  const doc = flowDoc(pageSchema(), html || '<p></p>');
  let end = 0;
  for (let i = 0; i < Math.max(1, Math.min(blocks, doc.childCount)); i++) end += doc.child(i).nodeSize;
  return Math.max(1, end - 1);
}

/**
 * Cuts the text `html` of a page that is not on screen as its page editor
 * would cut it on `paper`; null when it fits. `caret` decides, as in the
 * editor, whether the caret goes on with the overflow.
 */
export function cutStoredText(paper: PaperLayout, page: PageLayout, html: string, caret = NO_CARET): StoredCut | null {
  const schema = pageSchema();
  const doc = flowDoc(schema, html || '<p></p>');
  // Position 0 lies before every cut: no caret goes on.
  const rest = withOffScreenPage(paper, page, doc, (view) => planPageOverflow(view, Math.max(0, caret)));
  if (!rest) return null;
  const kept = new Transform(doc).delete(rest.cut, doc.content.size).doc;
  // A page ends in a paragraph, as the editor's own trailing rule keeps it.
  const ends = kept.lastChild?.type === schema.nodes.paragraph;
  const keep = docToHtml(schema, ends ? kept : kept.copy(kept.content.addToEnd(schema.nodes.paragraph.create())));
  return { keep, rest };
}

/**
 * Pulls marked text back from the stored text `nextHtml` of the page after
 * (or the document of its live editor) onto the stored page `html` while it
 * fits on `paper`, as a page editor's pull-back does. Both new texts and the
 * steps that shortened the page after, or null when nothing moved.
 */
export function pullIntoStored(
  paper: PaperLayout,
  page: PageLayout,
  html: string,
  nextText: string | PMNode,
): { html: string; nextHtml: string; nextSteps: Step[] } | null {
  const schema = pageSchema();
  const next = new Transform(typeof nextText === 'string' ? flowDoc(schema, nextText || '<p></p>') : nextText);
  return withOffScreenPage(paper, page, flowDoc(schema, html || '<p></p>'), (view) => {
    const m = measurePage(view);
    if (!m) return null;
    const apply = (from: number, to: number, content: Fragment) => view.state.apply(view.state.tr.replaceWith(from, to, content));
    const pulling: PullPage = {
      get doc() {
        return view.state.doc;
      },
      fitsWith(from, to, content) {
        const before = view.state;
        view.updateState(apply(from, to, content));
        const fits = contentBottom(view) <= m.limit;
        view.updateState(before);
        return fits;
      },
      insert(from, to, content) {
        view.updateState(apply(from, to, content));
      },
      hasRoomForBlock: () => hasRoomForBlock(view, m),
      // A live editor's document has a schema of its own.
      adopt: (node) => (node.type.schema === schema ? node : PMNode.fromJSON(schema, node.toJSON())),
    };
    if (!pullRounds(pulling, next, false)) return null;
    return { html: docToHtml(schema, view.state.doc), nextHtml: docToHtml(schema, next.doc), nextSteps: next.steps };
  });
}

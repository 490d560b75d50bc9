import type { EditorView } from '@tiptap/pm/view';
import { lastFitting } from './binarySearch';
import { lineBottom, measurePage } from './measure';
import { planOverflow, type OverflowPlan } from './overflowPlan';

/**
 * The cut the overflow check makes on `view` as it is laid out now, with
 * the caret at `caret`; null when its text fits or nothing can be cut.
 */
export function planPageOverflow(view: EditorView, caret: number): OverflowPlan | null {
  const m = measurePage(view);
  if (!m || view.dom.getBoundingClientRect().bottom <= m.limit) return null;
  const { doc } = view.state;
  const fits = (pos: number) => lineBottom(view, pos, m) <= m.limit;
  const u = lastFitting(1, doc.content.size, fits);
  if (u <= 1 && !fits(1)) return null;
  const plan = planOverflow(doc, u, caret);
  if (!plan) return null;
  // A page ends in a paragraph: the blank line after a heading, list or
  // table would only come straight back after being dropped, frame after frame.
  if (!plan.handOver && doc.resolve(plan.cut).nodeBefore?.type.name !== 'paragraph') return null;
  return plan;
}

import { useRef } from 'react';
import type { Notebook, Page } from '../../data/types';
import { PrintNotebook, PrintRoot, PrintSheet } from '../../print/PrintSheets';
import * as P from '../../print/texts';
import { Dialog } from '../../platform/dialog/Dialog';

export interface PrintSet {
  nb: Notebook;
  pages: Page[];
}

export interface PrintNotebooksDialogProps {
  set: PrintSet[];
  busy: boolean;
  onExport: (root: HTMLElement) => void;
  onPrint: (root: HTMLElement) => void;
  onClose: () => void;
}

/**
 * "Print notebooks": the picked notebooks' pages, in pick order, printed or
 * saved as one PDF. The hidden sheets live next to the dialog.
 */
export function PrintNotebooksDialog({ set, busy, onExport, onPrint, onClose }: PrintNotebooksDialogProps) {
  const root = useRef<HTMLDivElement>(null);
  const withRoot = (job: (root: HTMLElement) => void) => () => {
    if (root.current) job(root.current);
  };
  // While a job runs the sheets must stay: the dialog does not close.
  const close = busy ? () => {} : onClose;
  return (
    <>
      <Dialog label={P.PRINT_NOTEBOOKS_LABEL} onClose={close}>
        <h2>{P.printNotebooksHeading(set.length)}</h2>
        <p className="dim">{P.selectionOrderLine(set.map(({ nb, pages }) => ({ title: nb.title, pages: pages.length })))}</p>
        <div className="modal-actions">
          <button type="button" className="btn" disabled={busy} onClick={close}>
            {P.CLOSE_BUTTON}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={withRoot(onExport)}>
            {P.EXPORT_BUTTON}
          </button>
          <button type="button" className="btn primary" disabled={busy} onClick={withRoot(onPrint)}>
            {P.PRINT_BUTTON}
          </button>
        </div>
      </Dialog>
      <PrintRoot ref={root}>
        {set.map(({ nb, pages }) => (
          <PrintNotebook key={nb.id} notebook={nb}>
            {pages.map((page) => (
              <PrintSheet key={page.id} page={page} notebook={nb} plain={false} />
            ))}
          </PrintNotebook>
        ))}
      </PrintRoot>
    </>
  );
}

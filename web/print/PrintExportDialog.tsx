import { useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { loadPages } from '../data/pages';
import type { Notebook, Page } from '../data/types';
import { Announcement } from '../platform/Announcement';
import { useApp } from '../platform/AppContext';
import { errorMessage } from '../platform/errors';
import { PanelDialog } from '../platform/PanelDialog';
import { BOOKLET_DEFAULTS, type BookletOptions } from './booklet';
import { isBlankPage, pagesWithNumbers, parsePageList } from './pageSelection';
import { PrintRoot, PrintSheet } from './PrintSheets';
import { exportBookletPdf, exportPdf, printSheets } from './printJobs';
import * as T from './texts';
import './PrintExportDialog.css';

export type PrintScope = 'current' | 'all' | 'range' | 'list';

/**
 * A status line keeps whether it reports an outcome or a failure: its text
 * alone cannot tell ("Both PDFs saved. Print part 1 first." is a success).
 */
export interface JobStatus {
  text: string;
  failed: boolean;
}

export function StatusLine({ status }: { status: JobStatus | null }) {
  if (!status) return null;
  return <p className={status.failed ? 'error-text' : 'dim'}>{status.text}</p>;
}

export const failure = (error: unknown): JobStatus => ({ text: errorMessage(error, T.SOMETHING_WENT_WRONG), failed: true });

/** Which pages the dialog's fields choose. */
interface PageChoice {
  scope: PrintScope;
  from: string;
  to: string;
  list: string;
  currentPage: number;
  skipBlank: boolean;
}

function choosePages(all: readonly Page[], { scope, from, to, list, currentPage, skipBlank }: PageChoice): Page[] {
  const numbers =
    scope === 'all'
      ? all.map((p) => p.pageNumber)
      : scope === 'current'
        ? [currentPage]
        : parsePageList(scope === 'range' ? `${from}-${to}` : list, all.length);
  const chosen = pagesWithNumbers(all, numbers);
  return skipBlank ? chosen.filter((p) => !isBlankPage(p)) : chosen;
}

export interface PrintExportDialogProps {
  notebook: Notebook;
  pages: Page[];
  currentPage: number;
  onClose: () => void;
}

function Select<V extends string>(props: {
  label: string;
  ariaLabel: string;
  value: V;
  choices: readonly (readonly [V, string])[];
  onChange: (value: V) => void;
}) {
  return (
    <label className="field-label">
      {props.label}
      <select aria-label={props.ariaLabel} value={props.value} onChange={(e) => props.onChange(e.target.value as V)}>
        {props.choices.map(([value, text]) => (
          <option key={value} value={value}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

/**
 * The notebook's "Print & Export" dialog: which pages, how, then print or
 * save a PDF. It keeps the hidden sheets of the chosen pages while open.
 */
export function PrintExportDialog({ notebook, pages, currentPage, onClose }: PrintExportDialogProps) {
  const [scope, setScope] = useState<PrintScope>('current');
  const [from, setFrom] = useState('1');
  const [to, setTo] = useState(String(pages.length));
  const [list, setList] = useState('');
  const [skipBlank, setSkipBlank] = useState(false);
  const [plain, setPlain] = useState(false);
  const [booklet, setBooklet] = useState(false);
  const [options, setOptions] = useState<BookletOptions>(BOOKLET_DEFAULTS);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<JobStatus | null>(null);
  /** The pages a running job draws, held as they were stored when it began. */
  const [held, setHeld] = useState<Page[] | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const { flushSaves } = useApp();

  const choice: PageChoice = { scope, from, to, list, currentPage, skipBlank };
  // `choice` is made anew each render; the memo follows its fields.
  const selected = useMemo(() => choosePages(pages, choice), [scope, from, to, list, pages, currentPage, skipBlank]);

  const run = async (job: 'print' | 'pdf') => {
    if (busy) return;
    const sheets = root.current;
    if (!sheets || selected.length === 0) {
      setStatus({ text: T.CHOOSE_A_PAGE, failed: true });
      return;
    }
    setBusy(true);
    setStatus(null);
    try {
      // Drawing takes a while, and the notebook may still be moving text on
      // to later pages (or an editor may hold text not yet written): a sheet
      // that changed or went away while drawn would give a line twice, none,
      // or a failed job. The job waits for those writes, then draws the
      // pages as stored, held so until it ends.
      await flushSaves();
      const chosen = choosePages(await loadPages(notebook.id), choice);
      if (chosen.length === 0) {
        setStatus({ text: T.CHOOSE_A_PAGE, failed: true });
        return;
      }
      flushSync(() => setHeld(chosen));
      if (job === 'print') {
        await printSheets(sheets);
      } else {
        const name = notebook.title || T.UNTITLED_NAME;
        const saved = booklet ? await exportBookletPdf(sheets, name, options) : await exportPdf(sheets, name);
        const twoParts = booklet && options.printer.startsWith('single-');
        if (saved) setStatus({ text: twoParts ? T.BOTH_SAVED : T.PDF_SAVED, failed: false });
      }
    } catch (error) {
      setStatus(failure(error));
    } finally {
      setHeld(null);
      setBusy(false);
    }
  };

  const option = <K extends keyof BookletOptions>(key: K) => (value: BookletOptions[K]) =>
    setOptions((o) => ({ ...o, [key]: value }));
  const radio = (value: PrintScope) => (
    <input type="radio" name="print-scope" checked={scope === value} onChange={() => setScope(value)} />
  );
  const check = (label: string, on: boolean, set: (on: boolean) => void) => (
    <label className="check">
      <input type="checkbox" checked={on} onChange={(e) => set(e.target.checked)} />
      {label}
    </label>
  );

  return (
    <>
      {/* Closing while a job runs would pull the sheets from under it. */}
      <PanelDialog title={T.PRINT_DIALOG_TITLE} className="print-panel" onClose={busy ? () => {} : onClose}>
        <div className="radio-list">
          <label>
            {radio('current')}
            {T.currentPageLabel(currentPage)}
          </label>
          <label>
            {radio('all')}
            {T.entireNotebookLabel(pages.length)}
          </label>
          <label>
            {radio('range')}
            {T.PAGE_RANGE_LABEL}
            <span className="inline-fields">
              {T.FROM_LABEL}
              <input type="number" min={1} aria-label={T.FROM_FIELD_LABEL} value={from} onFocus={() => setScope('range')} onChange={(e) => setFrom(e.target.value)} />
              {T.TO_LABEL}
              <input type="number" min={1} aria-label={T.TO_FIELD_LABEL} value={to} onFocus={() => setScope('range')} onChange={(e) => setTo(e.target.value)} />
            </span>
          </label>
          <label>
            {radio('list')}
            {T.CUSTOM_PAGES_LABEL}
            <input
              type="text"
              className="list-input"
              placeholder={T.CUSTOM_PAGES_PLACEHOLDER}
              value={list}
              onFocus={() => setScope('list')}
              onChange={(e) => setList(e.target.value)}
            />
          </label>
        </div>
        <div className="check-list">
          {check(T.SKIP_BLANK_LABEL, skipBlank, setSkipBlank)}
          {check(T.PLAIN_WHITE_LABEL, plain, setPlain)}
          {check(T.BOOKLET_LABEL, booklet, setBooklet)}
        </div>
        {booklet && (
          <div className="booklet-options">
            <Select label={T.PRINTER_LABEL} ariaLabel={T.PRINTER_LABEL} value={options.printer} choices={T.PRINTER_CHOICES} onChange={option('printer')} />
            <Select label={T.DIRECTION_LABEL} ariaLabel={T.DIRECTION_LABEL} value={options.direction} choices={T.DIRECTION_CHOICES} onChange={option('direction')} />
            <Select label={T.PAPER_LABEL} ariaLabel={T.PAPER_ARIA_LABEL} value={options.paper} choices={T.PAPER_CHOICES} onChange={option('paper')} />
            <p className="dim">{`${T.PRINTER_HELP[options.printer]} ${T.BOOKLET_HELP}`}</p>
          </div>
        )}
        {/* Read out from a region that is always there; the line the eye reads
            stays the paragraph just before the buttons, and the buttons stay
            the dialog's last child, which keeps them in view at its foot. */}
        <Announcement text={status?.text ?? ''} />
        {/* The hint is for the print dialog: a booklet is only ever exported. */}
        <p className="dim">{T.selectedCount(selected.length) + (plain || booklet ? '' : T.BACKGROUND_HINT)}</p>
        <StatusLine status={status} />
        <div className="modal-actions">
          <button type="button" className="btn" disabled={busy} onClick={() => void run('pdf')}>
            {busy ? T.WORKING : T.EXPORT_BUTTON}
          </button>
          <button
            type="button"
            className="btn primary"
            disabled={busy || booklet}
            title={booklet ? T.PRINT_BOOKLET_TITLE : undefined}
            onClick={() => void run('print')}
          >
            {T.PRINT_BUTTON}
          </button>
        </div>
      </PanelDialog>
      <PrintRoot theme={notebook.theme} ref={root}>
        {(held ?? selected).map((page) => (
          <PrintSheet key={page.id} page={page} notebook={notebook} plain={plain} />
        ))}
      </PrintRoot>
    </>
  );
}

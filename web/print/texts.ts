// Texts of the print and export dialogs.

export const PRINT_DIALOG_TITLE = 'Print & Export';
export const currentPageLabel = (n: number) => `Current page (${n})`;
export const entireNotebookLabel = (count: number) => `Entire notebook (${count} pages)`;
export const PAGE_RANGE_LABEL = 'Page range';
export const FROM_LABEL = 'From ';
export const TO_LABEL = 'To ';
export const FROM_FIELD_LABEL = 'From page';
export const TO_FIELD_LABEL = 'To page';
export const CUSTOM_PAGES_LABEL = 'Custom pages';
export const CUSTOM_PAGES_PLACEHOLDER = '4, 7, 11, 18';
export const SKIP_BLANK_LABEL = 'Skip blank pages';
export const PLAIN_WHITE_LABEL = 'Plain white background (no notebook page or ruled lines)';
export const BOOKLET_LABEL = 'Booklet: two pages on each sheet, in the order for folding (PDF only)';
export const PRINTER_LABEL = 'My printer';
export const DIRECTION_LABEL = 'Reading direction';
export const PAPER_LABEL = 'Paper';
export const PAPER_ARIA_LABEL = 'Paper size';
export const PRINTER_CHOICES = [
  ['duplex-long', 'Prints on both sides by itself, flips on the long edge (the usual setting)'],
  ['duplex-short', 'Prints on both sides by itself, flips on the short edge'],
  ['single-front', 'Prints on one side only, the paper goes in at the front'],
  ['single-back', 'Prints on one side only, the paper goes in at the back'],
] as const;
export const DIRECTION_CHOICES = [
  ['ltr', 'Left to right (English and other Latin scripts)'],
  ['rtl', 'Right to left (Arabic, Urdu)'],
] as const;
export const PAPER_CHOICES = [
  ['a4', 'A4'],
  ['letter', 'US Letter'],
] as const;
export const PRINTER_HELP = {
  'duplex-long': 'One PDF is saved. Print it two-sided and choose “flip on long edge” (usually the default). Fold the sheets in the middle and staple along the fold.',
  'duplex-short': 'One PDF is saved. Print it two-sided and choose “flip on short edge”. Fold the sheets in the middle and staple along the fold.',
  'single-front': 'Two PDFs are saved. Print part 1 first. Put the printed pile back into the paper tray in the same direction, then print part 2. Fold the sheets in the middle and staple along the fold.',
  'single-back': 'Two PDFs are saved. Print part 1 first. Turn the printed pile over along its long edge and put it back into the paper tray, then print part 2. Fold the sheets in the middle and staple along the fold.',
} as const;
export const BOOKLET_HELP = 'The pages are in the right order, and blank pages are added at the end when the page count is not a multiple of 4. If something comes out upside down or in the wrong order, try the other printer choice.';
export const selectedCount = (n: number) => (n === 1 ? `${n} page selected.` : `${n} pages selected.`);
export const BACKGROUND_HINT = ' Enable “Background graphics” in the print dialog to keep paper and lines.';
export const EXPORT_BUTTON = 'Export as PDF';
export const WORKING = 'Working…';
export const PRINT_BUTTON = 'Print…';
export const PRINT_BOOKLET_TITLE = 'A booklet is made as a PDF: export it, then print the PDF on both sides';
export const CHOOSE_A_PAGE = 'Choose at least one valid page.';
export const UNTITLED_NAME = 'Notebook';
export const BOTH_SAVED = 'Both PDFs saved. Print part 1 first.';
export const PDF_SAVED = 'PDF saved.';
export const SOMETHING_WENT_WRONG = 'Something went wrong';

export const PRINT_NOTEBOOKS_LABEL = 'Print notebooks';
export const printNotebooksHeading = (n: number) => `Print ${n} notebook${n === 1 ? '' : 's'}`;
export const selectionOrderLine = (items: { title: string; pages: number }[]) =>
  `In selection order: ${items.map((item) => `${item.title} (${item.pages} pages)`).join(', ')}.`;
export const CLOSE_BUTTON = 'Close';
/** The file name of a PDF of several notebooks. */
export const NOTEBOOKS_NAME = 'Notebooks';

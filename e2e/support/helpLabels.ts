import { HELP_TOPICS } from '../../web/app/help/helpTopics';

// Where each label that the help quotes lives in the app. The browser suite
// opens the places the plain browser has; the host suite opens the places
// only the desktop app has. A quote with no entry here, or an entry the help
// no longer quotes, fails the label test.

export const BROWSER_PLACES = [
  'home',
  'home menu',
  'new notebook dialog',
  'select bar',
  'merge dialog',
  'trash panel',
  'name-clash prompt',
  'cover',
  'cover with a picture',
  'notebook bars',
  'page details popover',
  'link popover',
  'colour popover',
  'emoji popover',
  'table popover',
  'table buttons',
  'highlighter popover while armed',
  'pen controls',
  'picture in the text',
  'picture fixed on the page',
  'selected shape',
  'notebook menu',
  'print dialog with a booklet',
] as const;

export type Place = (typeof BROWSER_PLACES)[number] | (typeof HOST_PLACES)[number];

export const HOST_PLACES = [
  'shelf in the desktop app',
  'notebooks folder dialog',
  'notebooks folder dialog with a folder',
  'update dialog with an offered update',
  'Drive dialog before connecting',
  'Drive dialog, connected',
  'Drive dialog with a decision waiting',
  'Drive folder the app makes',
  'colour map in the desktop app',
] as const;


export const LABEL_PLACES: Record<string, Place> = {
  // getting started, the shelf, selecting, trash and search
  'Create new notebook': 'home',
  Select: 'home',
  Rename: 'home',
  Delete: 'home',
  'Search by title or owner\u2026': 'home',
  'Sort by': 'home',
  'Most recent': 'home',
  Name: 'home',
  'Date created': 'home',
  Menu: 'home menu',
  'Restore from a backup folder\u2026': 'home menu',
  'Save all notebooks to a folder\u2026': 'home menu',
  'Notebooks folder\u2026': 'home menu',
  'Google Drive backup\u2026': 'home menu',
  'Reduce animations': 'home menu',
  Trash: 'home menu',
  'Check for updates\u2026': 'home menu',
  'Report a bug': 'home menu',
  'Send feedback': 'home menu',
  'Notebook #1': 'new notebook dialog',
  Create: 'new notebook dialog',
  'Select all': 'select bar',
  'Deselect all': 'select bar',
  'Merge\u2026': 'select bar',
  'Print\u2026': 'select bar',
  'Back up': 'select bar',
  Done: 'select bar',
  'Move the originals to Trash after merging': 'merge dialog',
  Restore: 'trash panel',
  'Delete forever': 'trash panel',
  'Empty Trash\u2026': 'trash panel',
  'Skip it': 'name-clash prompt',
  Owner: 'cover',
  Started: 'cover',
  'Open Notebook': 'cover',
  'All notebooks': 'cover',
  'Add a cover picture (optional)': 'cover',
  'Change cover picture': 'cover with a picture',
  'Remove picture': 'cover with a picture',
  // the open notebook
  Bold: 'notebook bars',
  Italic: 'notebook bars',
  Underline: 'notebook bars',
  Undo: 'notebook bars',
  Redo: 'notebook bars',
  'Page details': 'notebook bars',
  'Insert link': 'notebook bars',
  'Text color': 'notebook bars',
  'Insert emoji': 'notebook bars',
  'Insert table': 'notebook bars',
  'Insert image': 'notebook bars',
  'Insert shape': 'notebook bars',
  'Add sticky note': 'notebook bars',
  Highlighter: 'notebook bars',
  Pen: 'notebook bars',
  Eraser: 'notebook bars',
  'Notebook menu': 'notebook bars',
  'Print / PDF': 'notebook bars',
  Date: 'page details popover',
  Title: 'page details popover',
  Tags: 'page details popover',
  'Text to show': 'link popover',
  'Link URL': 'link popover',
  'Add link': 'link popover',
  'Custom color': 'colour popover',
  'Clear color': 'colour popover',
  'Use color': 'colour popover',
  'Search emoji': 'emoji popover',
  Insert: 'table popover',
  '+ Row': 'table buttons',
  '+ Col': 'table buttons',
  '\u2212 Row': 'table buttons',
  '\u2212 Col': 'table buttons',
  Table: 'table buttons',
  'Remove highlight': 'highlighter popover while armed',
  'Stop highlighting': 'highlighter popover while armed',
  'Undo stroke': 'pen controls',
  'Clear drawing': 'pen controls',
  'Fixed on page': 'picture in the text',
  'In line with text': 'picture fixed on the page',
  'Wrap text: off': 'selected shape',
  'Line spacing': 'notebook menu',
  Margins: 'notebook menu',
  'Show ruled lines': 'notebook menu',
  'Save a backup file of this notebook': 'notebook menu',
  'Print & Export': 'print dialog with a booklet',
  'Page range': 'print dialog with a booklet',
  'Custom pages': 'print dialog with a booklet',
  'Export as PDF': 'print dialog with a booklet',
  'Booklet: two pages on each sheet, in the order for folding (PDF only)': 'print dialog with a booklet',
  'My printer': 'print dialog with a booklet',
  'Reading direction': 'print dialog with a booklet',
  Paper: 'print dialog with a booklet',
  'US Letter': 'print dialog with a booklet',
  // only in the desktop app
  Shortcut: 'shelf in the desktop app',
  'Pick from screen': 'colour map in the desktop app',
  'Choose folder\u2026': 'notebooks folder dialog',
  'Save now': 'notebooks folder dialog with a folder',
  'Stop using this folder': 'notebooks folder dialog with a folder',
  'Show in file manager': 'notebooks folder dialog with a folder',
  'Update now': 'update dialog with an offered update',
  Later: 'update dialog with an offered update',
  'Connect Google Drive': 'Drive dialog before connecting',
  'Sync now': 'Drive dialog, connected',
  'Review now': 'Drive dialog with a decision waiting',
  'When I delete a notebook forever': 'Drive dialog, connected',
  'Keep its backup in Drive (safest)': 'Drive dialog, connected',
  'Also delete it from Drive': 'Drive dialog, connected',
  'Bring back from Drive\u2026': 'Drive dialog, connected',
  'Find duplicates\u2026': 'Drive dialog, connected',
  Disconnect: 'Drive dialog, connected',
  // a value the app makes, not a control: the name of the Drive folder
  'Quillhaven Backup Folder (do not touch)': 'Drive folder the app makes',
};

/** Every label the help quotes, once each, in the order it first appears. */
export function helpQuotes(): string[] {
  const quotes = new Set<string>();
  for (const topic of HELP_TOPICS) {
    for (const line of [...topic.steps, topic.note ?? '']) {
      for (const match of line.matchAll(/\u201c([^\u201d]*)\u201d/g)) quotes.add(match[1]);
    }
  }
  return [...quotes];
}

/** The labels quoted by the help that live at `place`. */
export function labelsAt(place: Place): string[] {
  return Object.entries(LABEL_PLACES)
    .filter(([, at]) => at === place)
    .map(([label]) => label);
}

/**
 * Runs in the page: whether `label` shows on a visible element as its whole
 * text (blanks trimmed, a leading drawn symbol such as "🖼 " ignored), as the
 * text of its own beside its controls (a check box's label, a caption over a
 * field), or as its accessible name, title or placeholder. An option counts
 * when its list box shows. A substring never counts.
 */
export function labelShows(label: string): boolean {
  const clean = (text: string) => text.replace(/\s+/g, ' ').trim();
  const same = (text: string | null | undefined) => {
    if (text === null || text === undefined) return false;
    const whole = clean(text);
    return whole === label || whole.replace(/^[^\p{L}\p{N}\s]+\s*/u, '') === label;
  };
  const shown = (element: Element) => {
    const box = element instanceof HTMLOptionElement ? element.closest('select') : element;
    return !!box && box.getClientRects().length > 0 && getComputedStyle(box).visibility !== 'hidden';
  };
  for (const element of document.body.querySelectorAll('*')) {
    if (!shown(element)) continue;
    const own = [...element.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent)
      .join('');
    const text = element instanceof HTMLElement ? element.innerText : element.textContent;
    if (
      same(text) ||
      same(own) ||
      same(element.getAttribute('aria-label')) ||
      same(element.getAttribute('title')) ||
      same(element.getAttribute('placeholder'))
    ) {
      return true;
    }
  }
  return false;
}

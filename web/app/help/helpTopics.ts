// The help dialog's manual: one topic per area of the app, each a short list
// of steps. Labels are quoted in curly quotes exactly as their controls show
// them, and nothing else is; the label test finds each one in the running app.
// Numbers the code holds come from the code, so the manual cannot drift.

import { CLASH_TEXTS, COVER_THEMES, DEFAULT_TITLE_PREFIX, HIGHLIGHT_COLORS, NOTE_COLORS } from '../../data/constants';
import { FOLDER_DIALOG_TEXTS as FOLDER, FOLDER_PASS_DELAY_MS } from '../../data/folder/constants';
import { DRIVE_FOLDER_NAME, DRIVE_SYNC_EVERY_MS, DRIVE_SYNC_FIRST_MS } from '../../drive/constants';
import { DRIVE_DIALOG_TEXTS as DRIVE } from '../../drive/dialogTexts';
import { TITLE_MAX_LENGTH as PAGE_TITLE_MAX, TITLE_MAX_ROWS as PAGE_TITLE_MAX_ROWS } from '../../editor/constants';
import { INLINE_BUTTON_LABEL, ROTATE_STEP, WRAP_LABEL } from '../../editor/objects/constants';
import { FIX_LABEL } from '../../editor/pictures/constants';
import { FONT_CHOICES, FONT_GROUPS, SHAPE_CHOICES } from '../../editor/toolbar/catalogues';
import * as TB from '../../editor/toolbar/constants';
import * as PRINT from '../../print/texts';
import { COVER_PICTURE_MAX_BYTES, COVER_TEXTS as COVER, TITLE_MAX_LENGTH as COVER_TITLE_MAX } from '../../screens/cover/constants';
import { DIALOG_TEXTS, HOME_TEXTS as HOME, MENU_TEXTS as MENU, SELECT_TEXTS, SORT_OPTIONS, TRASH_TEXTS } from '../../screens/home/constants';
import * as NB_MENU from '../../screens/notebook/dialogs/texts';
import { MENU_LABEL as NOTEBOOK_MENU, NAV_PRINT } from '../../screens/notebook/constants';
import { SNOOZE_MS, UPDATE_BACKUP_RUNS_KEPT, UPDATE_TEXTS as UPDATE } from '../../updates/constants';
import { versionLine } from '../../platform/appInfo';
import { SUPPORT_LINKS } from '../../platform/constants';

export interface HelpTopic {
  id: string;
  title: string;
  /** Shown as one numbered item each. */
  steps: string[];
  /** Shown dimmed under the steps. */
  note?: string;
}

/**
 * A control's label in the manual's quotes, without the blanks that some
 * labels carry around their words.
 */
const q = (label: string) => `\u201c${label.trim()}\u201d`;
/** The words of a label that starts with a drawn symbol ("🖼 ", "← ", "☰ "). */
const words = (label: string) => label.trim().replace(/^\S+\s+/, '');

const MB = 1024 * 1024;
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const DAY = 24 * 60 * MINUTE;
const names = (list: readonly string[]) => `${list.slice(0, -1).join(', ')} and ${list[list.length - 1]}`;

const [REPORT_BUG, SEND_FEEDBACK] = SUPPORT_LINKS.map((link) => link.label);

export const HELP_TOPICS: readonly HelpTopic[] = [
  {
    id: 'start',
    title: 'Getting started',
    steps: [
      `On the home screen, click the dashed ${q(HOME.createNew)} cover, always the first on the shelf. Type a name, or leave the field empty to take the name shown in grey (${q(`${DEFAULT_TITLE_PREFIX}1`)}, then Notebook #2 and so on), pick one of the ${COVER_THEMES.length} cover colours and click ${q(DIALOG_TEXTS.create)}.`,
      'Every notebook has its own name, whatever the upper and lower case. A name that is already taken, even by a notebook in the Trash, gets a number: Diary (1), Diary (2) and so on.',
      `A notebook opens at its cover. Write its title (up to ${COVER_TITLE_MAX} characters; a long title takes a second line and gets a little smaller), your name under ${q(COVER.owner)} and the day you start it under ${q(COVER.started)}, then click ${q(COVER.open)}. ${q(words(COVER.back))} takes you back to the shelf.`,
      `For a picture on the cover, click ${q(words(COVER.addPicture))} and choose a JPEG, PNG or WebP picture of up to ${COVER_PICTURE_MAX_BYTES / MB} MB. It shows on the cover and on the shelf. ${q(words(COVER.changePicture))} swaps it for another and ${q(COVER.removePicture)} takes it off.`,
      'A notebook opens again at the pages where you stopped. Its cover says when you last opened it before, and the shelf shows under each cover when it was last opened.',
    ],
  },
  {
    id: 'writing',
    title: 'Writing on a page',
    steps: [
      'Click a page and write on its ruled lines. When a page is full, the text goes on by itself on the facing page, then on the next page, and the page turns when it has to.',
      `The toolbar above the pages formats your text: ${q(TB.T.bold.label)}, ${q(TB.T.italic.label)} and ${q(TB.T.underline.label)}, lists, headings, alignment, the font, the size and the colour. A size you choose before typing stays for the words you type next.`,
      'To select across both pages, drag from one page onto the other, or press Ctrl+A (Cmd+A on a Mac) in the page text. Formatting, deleting or typing over such a selection is one undo step.',
      `Undo and redo with ${q(TB.T.undo.label)} and ${q(TB.T.redo.label)} in the toolbar, or with Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y (the desktop app's Edit menu shows Ctrl+Shift+Z); on a Mac Cmd+Z and Cmd+Shift+Z. Undo reaches across all pages, newest change first, and turns to the page it changes: text, page details, tables, pictures, shapes and drawing. The history starts empty each time you open a notebook.`,
      'Text flows both ways: when you delete lines, text from the next page moves back, and pictures, tables and lists move back once they fit whole. Backspace at the very start of a page joins the page to the one before it; the Left and Up arrow keys there only move the caret back to the end of the page before.',
      `The notebook menu (the ${q(NOTEBOOK_MENU)} button, ⋯, at the top right) sets the ${q(NB_MENU.LINE_SPACING_LABEL)}, the ${q(NB_MENU.MARGINS_LABEL)} and ${q(NB_MENU.RULED_LINES_LABEL)} for the whole notebook.`,
    ],
  },
  {
    id: 'meta',
    title: 'Date, title and tags on a page',
    steps: [
      'At first only page 1 shows a date, a title and tags; the other pages start with none of them.',
      `${q(TB.T.pageDetails.label)} in the toolbar switches each of them on or off for the page you are writing on: ${q(TB.PAGE_INFO_DATE)}, ${q(TB.PAGE_INFO_TITLE)} and ${q(TB.PAGE_INFO_TAGS)}.`,
      'The × at the end of a row removes that row from the page and gives its space back to the text.',
      'Type a date as digits: day, month, year. As soon as the day is complete the caret moves on to the month, and then to the year.',
      `A page title holds up to ${PAGE_TITLE_MAX} characters and wraps onto up to ${PAGE_TITLE_MAX_ROWS} lines as it grows.`,
    ],
  },
  {
    id: 'links',
    title: 'Links, colours and emojis',
    steps: [
      `To add a link, select the words and click ${q(TB.T.link.title)}. Fill in ${q(TB.LINK_TEXT_CAPTION)} and ${q(TB.LINK_URL_CAPTION)} and click ${q(TB.ADD_LINK)}; an address typed without https:// gets it in front. Text you type after a link is plain text again. Ctrl+click (Cmd+click on a Mac) opens a link.`,
      `The font box offers ${FONT_CHOICES.length} fonts in ${FONT_GROUPS.length} groups: ${FONT_GROUPS.map((g) => g.label).join('; ')}. They all come with the app and need no internet.`,
      `${q(TB.T.textColor.title)} shows a row of colours. ${q(TB.PIPETTE_LABEL)} opens the colour map: the square sets how strong and how dark the colour is, the rainbow bar sets the hue, and the R, G and B numbers can be typed; ${q(TB.USE_COLOR)} applies it and ${q(TB.CLEAR_COLOR)} takes the colour off. ${q(TB.PICK_FROM_SCREEN)} shows only where the system offers it and takes a colour from anywhere on the screen. In the desktop app on Linux the button is there but picks nothing, since its web engine closes the picker at once: type the numbers instead.`,
      `${q(TB.T.emoji.title)} opens the emojis: type a word or a country name into ${q(TB.EMOJI_SEARCH_LABEL)}, or browse the category tabs; Enter inserts the first result. Only one toolbar popup is open at a time: opening another closes the first.`,
    ],
  },
  {
    id: 'tables',
    title: 'Tables',
    steps: [
      `Click ${q(TB.T.table.title)}, choose the number of rows (1 to ${TB.TABLE_MAX_ROWS}) and columns (1 to ${TB.TABLE_MAX_COLUMNS}) and click ${q(TB.INSERT_TABLE)}. The first row is a header row.`,
      `While the caret is in a table, the toolbar shows ${q(TB.TABLE_EDITS.addRow.text)}, ${q(TB.TABLE_EDITS.addColumn.text)}, ${q(TB.TABLE_EDITS.deleteRow.text)}, ${q(TB.TABLE_EDITS.deleteColumn.text)} and ${q(TB.TABLE_EDITS.deleteTable.text)}, which deletes the whole table.`,
    ],
  },
  {
    id: 'objects',
    title: 'Pictures, shapes and drawing',
    steps: [
      `${q(TB.T.picture.label)} puts a picture into the text at the caret. It takes whole lines and moves with the text, also onto other pages. Click it and drag its corner to resize it; Delete or its × removes it.`,
      `${q(FIX_LABEL)} makes a selected picture float on the page: drag it anywhere, also onto the facing page, resize it at its corner and turn it with the round handle (hold Shift for ${ROTATE_STEP}° steps). ${q(INLINE_BUTTON_LABEL)} puts a floating picture back into the text.`,
      `${q(TB.T.shape.title)} offers ${SHAPE_CHOICES.length} shapes. Under a selected shape, ${q(`${WRAP_LABEL}off`)} switches wrapping on, so the text flows around the shape.`,
      `${q(TB.T.note.label)} adds a yellow sticky note. It grows with its text up to a limit and then scrolls; move it by its top strip, resize and turn it like a shape, and give it one of ${NOTE_COLORS.length} paper colours below it. The text of the page flows around it or under it, as with shapes.`,
      'Delete or Backspace removes the selected picture, shape or note, except while you are typing in a note.',
      `${q(TB.T.pen.label)} (still experimental) draws on the page in the colour and size you choose, and ${q(TB.T.eraser.title)} rubs strokes out. ${q(TB.T.undoStroke.title)} takes back the last stroke and ${q(TB.T.clearInk.label)} clears the drawing of this page.`,
    ],
  },
  {
    id: 'print',
    title: 'Printing, PDF and booklets',
    steps: [
      `${q(NAV_PRINT)} at the foot of an open notebook opens ${q(PRINT.PRINT_DIALOG_TITLE)}. Choose the current page, the entire notebook, a ${q(PRINT.PAGE_RANGE_LABEL)} or ${q(PRINT.CUSTOM_PAGES_LABEL)} (such as ${PRINT.CUSTOM_PAGES_PLACEHOLDER}), then ${q(PRINT.EXPORT_BUTTON)} or ${q(PRINT.PRINT_BUTTON)}.`,
      `For a booklet, tick ${q(PRINT.BOOKLET_LABEL)} and tell it about ${q(PRINT.PRINTER_LABEL)}. A printer that prints both sides by itself, flipping on the long or the short edge, gets one PDF. A printer that prints one side only gets two PDFs: print part 1, put the pile back as the dialog says for paper fed in at the front or at the back, then print part 2. ${q(PRINT.DIRECTION_LABEL)} can be right to left for Arabic or Urdu, and ${q(PRINT.PAPER_LABEL)} can be A4 or ${q(PRINT.PAPER_CHOICES[1][1])}.`,
      `A booklet has landscape sheets with two pages on each side, in the order for folding, and blank pages are added at the end up to a multiple of four. ${q(PRINT.PRINT_BUTTON)} is off while a booklet is chosen: export the PDF, then print it on both sides.`,
    ],
  },
  {
    id: 'highlight',
    title: 'Highlighting text',
    steps: [
      `Click ${q(TB.T.highlighter.label)} in the toolbar and pick one of its ${HIGHLIGHT_COLORS.length} colours, then drag across words to highlight them.`,
      `Words you selected before picking a colour are highlighted at once. ${q(TB.REMOVE_HIGHLIGHT)} takes the highlight off the selected words.`,
      `Put the highlighter down with ${q(TB.STOP_HIGHLIGHTING)} or Esc.`,
    ],
  },
  {
    id: 'select',
    title: 'Select several notebooks (delete, print, merge, back up)',
    steps: [
      `Click ${q(HOME.select)} on the home screen, then click covers to pick them; each shows its number in the order you picked it. ${q(SELECT_TEXTS.selectAll)} picks every notebook shown (the search applies) and ${q(SELECT_TEXTS.deselectAll)} none.`,
      `${q(SELECT_TEXTS.merge)} joins the picked notebooks, in pick order, into a new notebook with the name you give. The originals go to the Trash unless you untick ${q(DIALOG_TEXTS.mergeTrash)}.`,
      `${q(SELECT_TEXTS.print)} prints the picked notebooks, or exports them as one PDF, in pick order.`,
      `${q(SELECT_TEXTS.backUp)} saves each picked notebook as a .diary file into a folder you choose.`,
      `${q(SELECT_TEXTS.delete)} moves the picked notebooks to the Trash.`,
      `${q(HOME.done)} ends selecting.`,
    ],
  },
  {
    id: 'backup',
    title: 'Backing up and restoring (.diary files)',
    steps: [
      `One notebook: in the open notebook, the ${q(NOTEBOOK_MENU)} button, then ${q(NB_MENU.BACKUP_BUTTON)}.`,
      `Several: pick them with ${q(HOME.select)} and click ${q(SELECT_TEXTS.backUp)}; or all of them with ${q(MENU.saveAll)} in the home screen's ${q(words(MENU.button))}. This is a copy of that moment, not kept up to date (for that, see Notebooks folder).`,
      `To restore, choose ${q(MENU.restore)} in the ${q(words(MENU.button))} and pick one or more .diary files. Each becomes a new notebook. When one has the name of a notebook you have, you are asked whether to add it with a number or ${q(CLASH_TEXTS.skip)}.`,
    ],
    note: 'Keep your .diary files somewhere safe and private: they hold the pages and pictures of your notebooks, readable and not encrypted.',
  },
  {
    id: 'folder',
    title: 'Notebooks folder (a copy of every notebook, kept up to date)',
    steps: [
      `In the home screen's ${q(words(MENU.button))}, choose ${q(MENU.folder)}, then ${q(FOLDER.choose)}: any folder on this computer, on an external drive, or one that a cloud service keeps in sync.`,
      `The folder gets one .diary file per notebook, named after it and written again about ${FOLDER_PASS_DELAY_MS / SECOND} seconds after your changes (${q(FOLDER.saveNow)} writes at once). Renaming a notebook renames its file; the files of notebooks you delete stay.`,
      'On a new computer, choose the same folder and its notebooks are added. Notebooks already on that computer are never overwritten, and a name that already exists gets a number.',
      `${q(FOLDER.stop)} stops the copies and leaves the files where they are. ${q(FOLDER.showIn + FOLDER.fileManager)} opens the folder.`,
      'The app only creates, replaces or removes its own .diary files in that one folder; nothing else in it is touched.',
    ],
  },
  {
    id: 'drive',
    title: 'Google Drive backup',
    steps: [
      `In the desktop app, choose ${q(MENU.driveBackup)} in the home screen's ${q(words(MENU.button))} and click ${q(DRIVE.connect)}.`,
      `Your web browser opens: sign in to Google and allow access. The app can only see the one folder it makes in your Drive, ${q(DRIVE_FOLDER_NAME)}, nothing else.`,
      "The sign-in is kept in your desktop's keyring (the Secret Service, such as GNOME Keyring or KDE Wallet), never in a file of the app.",
      `${q(DRIVE.syncNow)} syncs at once. While connected, the app also syncs by itself ${DRIVE_SYNC_FIRST_MS / SECOND} seconds after it starts and then every ${DRIVE_SYNC_EVERY_MS / MINUTE} minutes.`,
      'On a new computer, connect the same Google account and your notebooks come back; notebooks already on that computer are never changed.',
      `When a notebook from Drive has the name of one you have, you choose: add it with a number, or skip it; when you answer for the rest, exact copies are skipped. Automatic syncs never ask: the dialog shows how many wait, with ${q(DRIVE.reviewNow)}.`,
      `Moving a notebook to the Trash never touches Drive. Under ${q(DRIVE.deleteLegend)}, choose ${q(DRIVE.keepInDrive)} (the default) or ${q(DRIVE.alsoDelete)}. A notebook you deleted forever does not come back by syncing: ${q(DRIVE.bringBack)} brings it back. ${q(DRIVE.findDuplicates)} finds copies of the same notebook, here and in Drive.`,
      `${q(DRIVE.disconnect)} takes the app's access away; every file in Drive stays.`,
    ],
  },
  {
    id: 'updates',
    title: 'Updates',
    steps: [
      `${q(MENU.checkUpdates)} in the home screen's ${q(words(MENU.button))} looks for a new version. When there is one, choose ${q(UPDATE.updateNow)}, or ${q(UPDATE.later)} to be asked again in ${SNOOZE_MS / DAY} days; otherwise it tells you that you are up to date.`,
      `Before installing, the app saves a safety copy of every notebook, those in the Trash too, in the folder update-backups of its data folder; the copies of the ${UPDATE_BACKUP_RUNS_KEPT} latest updates are kept. Then the program file is replaced and the app restarts.`,
      'A copy of the app in a folder you cannot change (a system folder) cannot update itself: put it in a folder of your own and update from there. When the update service cannot be reached, a message says so and the app keeps working as it is.',
      `The version you have is shown at the foot of this help and of the menu: ${versionLine}.`,
    ],
  },
  {
    id: 'faq',
    title: 'Frequently asked questions',
    steps: [
      'Where are my notebooks? On this computer, in the app\u2019s own storage. Nothing leaves it unless you connect Google Drive or choose a notebooks folder.',
      'Does it work offline? Yes: writing, drawing, printing and backups need no internet. Only Google Drive and updates do.',
      'Does the program need to be allowed to run? After the normal installation, no: open it from your applications menu. A program file you copied or downloaded by hand must first be allowed to run: in your file manager, open its properties and allow running it as a program, or run chmod +x on it in a terminal.',
      'Installed it twice? Two copies of the program file on one account share one set of notebooks, since the notebooks live in your data folder, not beside the program. Only one runs at a time: starting the other brings the running one forward. Keep one copy and remove the other.',
      `Need help? ${q(REPORT_BUG)} and ${q(SEND_FEEDBACK)} are in the home screen's ${q(words(MENU.button))} and in the notebook menu.`,
    ],
  },
  {
    id: 'shortcut',
    title: 'Desktop shortcut for a notebook',
    steps: [
      `In the desktop app, click ${q(HOME.shortcut)} under a notebook on the home screen.`,
      'A launcher for that notebook appears in your desktop folder; opening it opens the app at that notebook. Some desktops ask once before they run a new launcher: allow it.',
    ],
  },
  {
    id: 'trash',
    title: 'Trash, renaming and search',
    steps: [
      `${q(HOME.rename)} and ${q(HOME.delete)} are under each notebook; Delete moves it to the Trash. ${q(TRASH_TEXTS.title)} in the home screen's ${q(words(MENU.button))} lists it: ${q(TRASH_TEXTS.restore)} puts it back on the shelf, until you ${q(TRASH_TEXTS.deleteForever)} or ${q(TRASH_TEXTS.emptyTrash)}.`,
      `The search box (${q(HOME.searchPlaceholder)}) finds notebooks by title or owner. ${q(HOME.sortBy)} orders them by ${names(SORT_OPTIONS.map((option) => q(option.label)))}.`,
    ],
  },
  {
    id: 'settings',
    title: 'Comfort settings and feedback',
    steps: [
      `${q(MENU.reduceMotion)}, in the home screen's ${q(words(MENU.button))} and in the notebook menu, turns off the cover and page-turn animations.`,
      `${q(REPORT_BUG)} and ${q(SEND_FEEDBACK)} open your mail program with our address and a subject filled in. Nothing is sent until you send it.`,
    ],
  },
];

/** The dialog's own texts. */
export const HELP_TEXTS = {
  label: 'Help and tutorial',
  heading: MENU.help,
  intro: 'Step-by-step instructions for everything in Quillhaven: Folioverse. Click a topic to open it.',
  foot: 'Your notebooks are stored on this computer. Nothing leaves it unless you connect Google Drive.',
  close: 'Close',
  openMarker: '\u2212',
  closedMarker: '+',
} as const;

/** The topic open when the dialog opens. */
export const FIRST_OPEN_TOPIC = 'start';

// Records of the notebook database and the shapes that travel with them.

/** The fifteen kinds of shape; "note" is a sticky note. */
export type ShapeKind =
  | 'rectangle'
  | 'rounded'
  | 'ellipse'
  | 'triangle'
  | 'rtriangle'
  | 'diamond'
  | 'pentagon'
  | 'hexagon'
  | 'star'
  | 'heart'
  | 'arrow'
  | 'plus'
  | 'chevron'
  | 'line'
  | 'note';

export interface NamedColor {
  name: string;
  value: string;
}

export interface CoverTheme {
  id: string;
  label: string;
  emoji: string;
}

/** Record of the table `notebooks`. */
export interface Notebook {
  id: string;
  /** Unique ignoring case among all notebooks, the trash included. */
  title: string;
  owner: string;
  /** A date text (yyyy-mm-dd) or "". */
  startDate: string;
  theme: string;
  createdAt: number;
  /** Changed only by writes of the notebook's own settings: the change stamp rests on it. */
  updatedAt: number;
  lineSpacing?: number;
  marginInset?: number;
  showRuledLines?: boolean;
  coverImage?: Blob;
  /** Present while the notebook is in the trash. */
  deletedAt?: number;
  lastOpenedAt?: number;
  prevOpenedAt?: number;
  lastPage?: number;
}

/** A picture placed freely on the 560 by 760 page, in page pixels. */
export interface PlacedImage {
  id: string;
  blob: Blob;
  x: number;
  y: number;
  width: number;
  height: number;
  /** Degrees, turning the box about its centre. */
  rotation: number;
}

export interface Shape {
  id: string;
  kind: ShapeKind;
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
  /** Readers take an absent value as 0. */
  rotation?: number;
  /** Page text flows around the shape; readers take an absent value as false. */
  wrap?: boolean;
}

/** A shape of kind "note"; its `color` is the text colour. */
export interface StickyNote extends Shape {
  kind: 'note';
  text: string;
  fill: string;
}

/** Record of the table `pages`. */
export interface Page {
  id: string;
  notebookId: string;
  /** 1 to the page count, without gaps. */
  pageNumber: number;
  title: string;
  date: string;
  showDate?: boolean | null;
  showTitle?: boolean | null;
  showTags?: boolean | null;
  contentHTML: string;
  images: PlacedImage[];
  /** Older records may lack it; `normalizePage` reads that as []. */
  shapes: (Shape | StickyNote)[];
  /** PNG of the page's drawing, or null until something is drawn. */
  ink: Blob | null;
  tags: string[];
  bookmarked: boolean;
  createdAt: number;
  updatedAt: number;
}

/** A page's two object lists as stored at one moment. */
export interface ObjectsSnapshot {
  pageId: string;
  images: PlacedImage[];
  shapes: Shape[];
}

export interface SearchHit {
  page: Page;
  snippet: string;
}

export type NotebookChanges = Partial<
  Pick<
    Notebook,
    'title' | 'owner' | 'startDate' | 'theme' | 'coverImage' | 'lineSpacing' | 'marginInset' | 'showRuledLines'
  >
>;

export type PageMetaChanges = Partial<Pick<Page, 'date' | 'title' | 'tags' | 'showDate' | 'showTitle' | 'showTags'>>;

/** A complete new `images` list, a complete new `shapes` list, or both. */
export type ObjectChanges = Partial<Pick<Page, 'images' | 'shapes'>>;

export type ClashChoice = 'add' | 'skip';

/** The question restore asks when a notebook of the file's title exists. */
export interface ClashInfo {
  title: string;
  /** The title the notebook gets if it is added. */
  numbered: string;
  identical: boolean;
  existingId?: string;
  /** Set by the caller: how many files of the batch come after this one. */
  remaining?: number;
}

export interface ClashAnswer {
  choice: ClashChoice;
  /** Give the same choice to every remaining clash of the batch. */
  all: boolean;
}

/** One batch's memory of an answer given for all. */
export interface ClashMemo {
  remembered: ClashChoice | null;
}

export interface RestoreOptions {
  /** When given, a title clash is asked; otherwise the notebook is always added. */
  clash?: (info: ClashInfo) => Promise<ClashChoice>;
  /** Filled when the answer was "skip". */
  skipped?: { existingId?: string; identical?: boolean };
  /** `renamed` becomes true when the stored title differs from the file's. */
  info?: { renamed: boolean };
  /** Keep the file's notebook id when it is well formed and free. */
  preserveId?: boolean;
  /**
   * The notebook's `updatedAt` (never later than the restore); the time of
   * the restore when absent. Drive gives its file's stamp here, so that a
   * notebook brought in is not taken for a change made on this computer.
   */
  updatedAt?: number;
  /**
   * Runs inside the transaction that adds the notebook, which then includes
   * the bookkeeping table: a record of the restore commits with it, and a
   * failure here adds nothing.
   */
  recordWith?: (notebook: Notebook) => Promise<void>;
}

/** The `.diary` document. Keys are written in the order declared here. */
export interface BackupFile {
  format: string;
  version: number;
  notebook: BackupNotebook;
  pages: BackupPage[];
}

export interface BackupNotebook {
  id: string;
  title: string;
  owner: string;
  startDate: string;
  theme: string;
  createdAt: number;
  updatedAt: number;
  lineSpacing?: number;
  marginInset?: number;
  showRuledLines?: boolean;
  /** A data URL. */
  coverImage?: string;
}

export interface BackupPage {
  pageNumber: number;
  title: string;
  date: string;
  contentHTML: string;
  tags: string[];
  bookmarked: boolean;
  createdAt: number;
  updatedAt: number;
  /** A PNG data URL, or null. */
  ink: string | null;
  images: BackupImage[];
  shapes: BackupShape[];
  showDate?: boolean;
  showTitle?: boolean;
  showTags?: boolean;
}

export interface BackupImage {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  /** A data URL. */
  blob: string;
}

export interface BackupShape {
  kind: ShapeKind;
  x: number;
  y: number;
  width: number;
  height: number;
  color: string;
  rotation: number;
  wrap: boolean;
  text?: string;
  fill?: string;
}

/** One record of the app's own bookkeeping (the notebooks folder's and Drive
 *  sync's), stored under a fixed key such as `folder:manifest`. */
export interface BookkeepingEntry {
  key: string;
  value: unknown;
}

// Stand-in for the notebook store until it lands on this branch.
export type ShapeKind = string;
export interface Notebook {
  id: string;
  lineSpacing?: number;
  marginInset?: number;
  showRuledLines?: boolean;
}
export interface PlacedImage {
  id: string;
  blob: Blob;
  x: number;
  y: number;
  width: number;
  height: number;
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
  rotation?: number;
  wrap?: boolean;
}
export interface StickyNote extends Shape {
  text: string;
  fill: string;
}
export interface Page {
  id: string;
  notebookId: string;
  pageNumber: number;
  title: string;
  date: string;
  showDate?: boolean | null;
  showTitle?: boolean | null;
  showTags?: boolean | null;
  contentHTML: string;
  images: PlacedImage[];
  shapes: Shape[];
  ink: Blob | null;
  tags: string[];
  bookmarked: boolean;
  createdAt: number;
  updatedAt: number;
}
type MetaPage = Pick<Page, 'pageNumber' | 'date' | 'title' | 'tags' | 'showDate' | 'showTitle' | 'showTags'>;
export const metaVisibility = {
  date: (page: MetaPage): boolean => page.showDate ?? (page.pageNumber === 1 || page.date !== ''),
  title: (page: MetaPage): boolean => page.showTitle ?? (page.pageNumber === 1 || page.title !== ''),
  tags: (page: MetaPage): boolean => page.showTags ?? (page.pageNumber === 1 || page.tags.length > 0),
};
export function noteFillOrDefault(value: unknown): string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : '#fff3a3';
}

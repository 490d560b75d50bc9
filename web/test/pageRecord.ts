import type { Page } from '../data/types';

/** A stored page with nothing on it, changed by `changes`. */
export const pageRecord = (changes: Partial<Page> = {}): Page => ({
  id: 'p1',
  notebookId: 'n1',
  pageNumber: 1,
  title: '',
  date: '',
  contentHTML: '<p></p>',
  images: [],
  shapes: [],
  ink: null,
  tags: [],
  bookmarked: false,
  createdAt: 0,
  updatedAt: 0,
  ...changes,
});

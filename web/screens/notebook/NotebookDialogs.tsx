import type { Notebook, Page } from '../../data/types';
import type { NotebookDialog } from './useNotebookInput';

export interface NotebookDialogsProps {
  dialog: NotebookDialog | null;
  notebook: Notebook;
  pages: Page[];
  currentPage: number;
  onGo: (pageNumber: number) => void;
  onClose: () => void;
  onCloseNotebook: () => void;
}

/// The view's one open dialog.
export function NotebookDialogs(_props: NotebookDialogsProps) {
  return null;
}

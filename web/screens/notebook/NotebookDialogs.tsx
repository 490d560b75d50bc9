import type { Notebook, Page } from '../../data/types';
import { BookmarksDialog, GoToPageDialog, SearchDialog, TableOfContentsDialog } from './dialogs/NavigationDialogs';
import { NotebookMenu } from './dialogs/NotebookMenu';
import { PrintExportDialog } from '../../print/PrintExportDialog';
import type { NotebookDialog } from './useNotebookInput';

export interface NotebookDialogsProps {
  dialog: NotebookDialog | null;
  notebook: Notebook;
  pages: Page[];
  /** The page the print dialog starts from. */
  currentPage: number;
  onGo: (pageNumber: number) => void;
  onClose: () => void;
  onCloseNotebook: () => void;
}

/** The view's one open dialog. */
export function NotebookDialogs({ dialog, notebook, pages, currentPage, onGo, onClose, onCloseNotebook }: NotebookDialogsProps) {
  switch (dialog) {
    case 'contents':
      return <TableOfContentsDialog pages={pages} onGo={onGo} onClose={onClose} />;
    case 'bookmarks':
      return <BookmarksDialog pages={pages} onGo={onGo} onClose={onClose} />;
    case 'goto':
      return <GoToPageDialog total={pages.length} onGo={onGo} onClose={onClose} />;
    case 'search':
      return <SearchDialog notebookId={notebook.id} onGo={onGo} onClose={onClose} />;
    case 'print':
      return <PrintExportDialog notebook={notebook} pages={pages} currentPage={currentPage} onClose={onClose} />;
    case 'menu':
      return <NotebookMenu notebook={notebook} onClose={onClose} onCloseNotebook={onCloseNotebook} />;
    default:
      return null;
  }
}

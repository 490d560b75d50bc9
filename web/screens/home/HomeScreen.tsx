import { useCallback, useMemo, useRef, useState, type ComponentType } from 'react';
import { NotebooksFolderDialog } from '../../data/folder/NotebooksFolderDialog';
import { DriveBackupDialog } from '../../drive/dialogs/DriveBackupDialog';
import { isDriveStorageFull } from '../../drive/driveApi';
import {
  createNotebook,
  deleteNotebookForever,
  emptyTrash,
  markOpened,
  mergeNotebooks,
  nextDefaultTitle,
  restoreFromTrash,
  trashNotebook,
  updateNotebook,
} from '../../data/notebooks';
import type { Notebook } from '../../data/types';
import { todayUtc } from '../../data/values';
import { bannerMessage, type BannerMessage } from '../../shell/banner';
import { errorMessage } from '../../shell/errors';
import { TopBanner } from '../../shell/TopBanner';
import { useFocusOnArrival } from '../../shell/useFocusOnArrival';
import { ConfirmTrashDialog } from './ConfirmTrashDialog';
import { BACKUP_FILE_ACCEPT, COMMAND_TEXTS, DEFAULT_THEME, DIALOG_TEXTS, HOME_TEXTS as T, SORT_OPTIONS } from './constants';
import {
  backUpNotebooks,
  createDesktopShortcut,
  removeDriveCopiesSoon,
  restoreBackupFiles,
  type BannerNote,
} from './homeCommands';
import { HomeMenu } from './HomeMenu';
import { useAllNotebooks, usePageCounts } from './homeQueries';
import { MergeDialog } from './MergeDialog';
import type { PrintNotebooksDialog as PrintDialogType, PrintSet } from './PrintNotebooksDialog';
import { NOTEBOOKS_NAME, PDF_SAVED, SOMETHING_WENT_WRONG } from '../../print/texts';
import { loadPages } from '../../data/pages';
import { NewNotebookDialog } from './NewNotebookDialog';
import { RenameDialog } from './RenameDialog';
import { SelectBar } from './SelectBar';
import { ShelfItem, type ShelfActions } from './ShelfItem';
import { readHomeSort, shelfList, storeHomeSort, type HomeSort } from './shelfList';
import { TrashPanel } from './TrashPanel';
import { useStagedShelf } from './useStagedShelf';
import './HomeScreen.css';

type Target = { id: string; name: string };
type HelpDialogType = ComponentType<{ onClose: () => void }>;

/// The shelf of notebooks and every command on them.
export function HomeScreen({ onOpen }: { onOpen: (id: string) => void }) {
  const notebooks = useAllNotebooks();
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<HomeSort>(readHomeSort);
  const [banner, setBanner] = useState<BannerMessage | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [trashOpen, setTrashOpen] = useState(false);
  const [folderOpen, setFolderOpen] = useState(false);
  // The manual is loaded the first time it is opened, never at start-up. It
  // is shown once loaded rather than through a suspense boundary, which holds
  // revealed content back (about 300 ms); a failed load shows in the banner.
  const [HelpDialog, setHelpDialog] = useState<HelpDialogType | null>(null);
  const [helpOpen, setHelpOpen] = useState(false);
  const [driveOpen, setDriveOpen] = useState(false);
  const [storageFull, setStorageFull] = useState(isDriveStorageFull);
  const [newOpen, setNewOpen] = useState(false);
  const [newName, setNewName] = useState('');
  const [newTheme, setNewTheme] = useState(DEFAULT_THEME);
  const [defaultTitle, setDefaultTitle] = useState('Notebook #1');
  const [renaming, setRenaming] = useState<Target | null>(null);
  const [deleting, setDeleting] = useState<Target | null>(null);
  const [selecting, setSelecting] = useState(false);
  const [picks, setPicks] = useState<string[]>([]);
  const [merging, setMerging] = useState(false);
  const [trashMerged, setTrashMerged] = useState(true);
  const [deletingPicked, setDeletingPicked] = useState(false);
  const [busy, setBusy] = useState(false);
  const [printSet, setPrintSet] = useState<PrintSet[] | null>(null);
  // The print dialog and its jobs (the sheets, the PDF writer) are loaded the
  // first time they are asked for: the shelf's first paint waits for none of it.
  const [PrintNotebooksDialog, setPrintDialog] = useState<typeof PrintDialogType | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const screen = useRef<HTMLElement>(null);
  useFocusOnArrival(screen);

  const show = useCallback((message: BannerNote | null) => {
    if (message) setBanner(message.text ? bannerMessage(message.kind, message.text) : null);
  }, []);
  const showError = (error: unknown, fallback: string) => show({ kind: 'error', text: errorMessage(error, fallback) });

  const all = useMemo(() => notebooks ?? [], [notebooks]);
  const shelf = useMemo(() => shelfList(all, search, sort), [all, search, sort]);
  const shownShelf = useStagedShelf(shelf, notebooks !== undefined);
  const onShelf = useMemo(() => all.filter((nb) => nb.deletedAt === undefined), [all]);
  const trash = useMemo(
    () => all.filter((nb) => nb.deletedAt !== undefined).sort((a, b) => b.deletedAt! - a.deletedAt!),
    [all],
  );
  const trashIds = useMemo(() => trash.map((nb) => nb.id), [trash]);
  const pageCounts = usePageCounts(trashIds);
  const picked = useMemo(() => {
    const byId = new Map(all.map((nb) => [nb.id, nb]));
    return picks.map((id) => byId.get(id)).filter((nb): nb is Notebook => nb !== undefined);
  }, [all, picks]);

  const togglePick = (id: string) => setPicks((p) => (p.includes(id) ? p.filter((x) => x !== id) : [...p, id]));
  /// What a click on a cover does: open it, or pick it in selection mode.
  const openOrPick = (id: string) => {
    if (selecting) {
      togglePick(id);
      return;
    }
    markOpened(id).catch(() => undefined);
    onOpen(id);
  };
  const endSelection = () => {
    setSelecting(false);
    setPicks([]);
  };

  const refreshDefaultTitle = () => {
    nextDefaultTitle().then(setDefaultTitle, () => undefined);
  };

  async function create() {
    try {
      const title = newName.trim() || (await nextDefaultTitle());
      const notebook = await createNotebook(title, '', todayUtc(), newTheme);
      setNewOpen(false);
      setNewName('');
      openOrPick(notebook.id);
    } catch (error) {
      showError(error, COMMAND_TEXTS.createFailed);
    }
  }

  async function rename(id: string, name: string) {
    setRenaming(null);
    if (!name) return;
    await updateNotebook(id, { title: name }).catch((error) => showError(error, COMMAND_TEXTS.renameFailed));
  }

  async function trashOne(id: string) {
    setDeleting(null);
    await trashNotebook(id).catch((error) => showError(error, COMMAND_TEXTS.trashFailed));
  }

  async function trashPicked() {
    setDeletingPicked(false);
    try {
      for (const nb of picked) await trashNotebook(nb.id);
      endSelection();
    } catch (error) {
      showError(error, COMMAND_TEXTS.trashFailed);
    }
  }

  async function merge(name: string) {
    const ids = picked.map((nb) => nb.id);
    let merged: Notebook;
    try {
      merged = await mergeNotebooks(ids, name || (await nextDefaultTitle()));
    } catch (error) {
      showError(error, COMMAND_TEXTS.mergeFailed);
      return;
    }
    setMerging(false);
    endSelection();
    try {
      if (trashMerged) for (const id of ids) await trashNotebook(id);
      show({ kind: 'note', text: (trashMerged ? COMMAND_TEXTS.mergedTrashed : COMMAND_TEXTS.mergedKept)(merged.title) });
    } catch (error) {
      showError(error, COMMAND_TEXTS.trashFailed);
    }
  }

  async function backUp(list: readonly Notebook[]) {
    if (list.length === 0) return;
    setBusy(true);
    setBanner(null);
    try {
      show(await backUpNotebooks(list));
    } finally {
      setBusy(false);
    }
  }

  async function openPrint(list: readonly Notebook[]) {
    try {
      const dialog = import('./PrintNotebooksDialog');
      const set: PrintSet[] = [];
      for (const nb of list) set.push({ nb, pages: await loadPages(nb.id) });
      const loaded = (await dialog).PrintNotebooksDialog;
      setPrintDialog(() => loaded);
      setPrintSet(set);
    } catch (error) {
      showError(error, SOMETHING_WENT_WRONG);
    }
  }

  async function printJob(job: () => Promise<void>) {
    setBusy(true);
    try {
      await job();
    } catch (error) {
      showError(error, SOMETHING_WENT_WRONG);
    } finally {
      setBusy(false);
    }
  }

  async function restoreFiles(files: File[]) {
    if (files.length === 0) return;
    const report = await restoreBackupFiles(files);
    if ('open' in report) openOrPick(report.open);
    else show(report);
  }

  const restoreFromTrashPanel = (id: string) =>
    restoreFromTrash(id).catch((error) => showError(error, COMMAND_TEXTS.restoreFailed));
  const deleteForever = (id: string) =>
    deleteNotebookForever(id).then(removeDriveCopiesSoon, (error) => showError(error, COMMAND_TEXTS.deleteFailed));
  const emptyAll = () =>
    emptyTrash().then(removeDriveCopiesSoon, (error) => showError(error, COMMAND_TEXTS.deleteFailed));
  const closeMenu = useCallback(() => setMenuOpen(false), []);

  // The items call the newest handlers through one object that never changes.
  const latest = useRef({ openOrPick, show });
  latest.current = { openOrPick, show };
  const shelfActions = useMemo<ShelfActions>(
    () => ({
      open: (id) => latest.current.openOrPick(id),
      rename: (nb) => setRenaming({ id: nb.id, name: nb.title }),
      shortcut: (nb) => void createDesktopShortcut(nb.id, nb.title).then(latest.current.show),
      delete: (nb) => setDeleting({ id: nb.id, name: nb.title }),
    }),
    [],
  );

  function openHelp() {
    if (HelpDialog) {
      setHelpOpen(true);
      return;
    }
    import('../../shell/HelpDialog').then(
      (module) => {
        setHelpDialog(() => module.HelpDialog);
        setHelpOpen(true);
      },
      (error: unknown) => showError(error, SOMETHING_WENT_WRONG),
    );
  }

  return (
    <main ref={screen} className="home" data-testid="home-screen">
      <HomeMenu
        open={menuOpen}
        onToggle={() => {
          setMenuOpen((open) => !open);
          setStorageFull(isDriveStorageFull());
        }}
        onClose={closeMenu}
        trashCount={trash.length}
        storageFull={storageFull}
        saveAllDisabled={busy || onShelf.length === 0}
        onRestoreFiles={() => fileInput.current?.click()}
        onSaveAll={() => void backUp(onShelf)}
        onNotebooksFolder={() => setFolderOpen(true)}
        onDriveBackup={() => setDriveOpen(true)}
        onTrash={() => setTrashOpen(true)}
        onHelp={openHelp}
      />
      <h1 className="home-title">{T.title}</h1>
      <div className="home-controls">
        <label className="home-search">
          <input
            type="text"
            className="search-input"
            aria-label={T.searchLabel}
            placeholder={T.searchPlaceholder}
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <label className="home-sort">
          {T.sortBy}
          <select
            aria-label={T.sortLabel}
            value={sort}
            onChange={(event) => {
              const next = event.target.value as HomeSort;
              setSort(next);
              storeHomeSort(next);
            }}
          >
            {SORT_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          className={selecting ? 'btn primary' : 'btn'}
          onClick={() => (selecting ? endSelection() : setSelecting(true))}
        >
          {selecting ? T.done : T.select}
        </button>
      </div>
      {selecting && (
        <SelectBar
          count={picked.length}
          busy={busy}
          canSelectAll={shelf.length > 0 && picks.length !== shelf.length}
          onSelectAll={() => setPicks(shelf.map((nb) => nb.id))}
          onDeselectAll={() => setPicks([])}
          onMerge={() => {
            refreshDefaultTitle();
            setMerging(true);
          }}
          onPrint={() => void openPrint(picked)}
          onBackUp={() => void backUp(picked)}
          onDelete={() => setDeletingPicked(true)}
        />
      )}
      <div className="shelf">
        <div className="shelf-item">
          <button
            type="button"
            className="mini-cover new"
            onClick={() => {
              refreshDefaultTitle();
              setNewOpen(true);
            }}
          >
            <span className="plus">+</span>
            {T.createNew}
          </button>
        </div>
        {shownShelf.map((nb) => (
          <ShelfItem
            key={nb.id}
            notebook={nb}
            selecting={selecting}
            pickNumber={picks.indexOf(nb.id) + 1}
            actions={shelfActions}
          />
        ))}
      </div>
      {shelf.length === 0 && search.trim() !== '' && <p className="shelf-empty">{T.noMatch(search.trim())}</p>}
      <TopBanner message={banner} onClose={() => setBanner(null)} />

      <input
        ref={fileInput}
        type="file"
        hidden
        multiple
        accept={BACKUP_FILE_ACCEPT}
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = '';
          void restoreFiles(files);
        }}
      />
      {newOpen && (
        <NewNotebookDialog
          name={newName}
          onNameChange={setNewName}
          theme={newTheme}
          onThemeChange={setNewTheme}
          placeholder={defaultTitle}
          onCreate={create}
          onClose={() => setNewOpen(false)}
        />
      )}
      {renaming && (
        <RenameDialog
          title={renaming.name}
          onRename={(name) => rename(renaming.id, name)}
          onClose={() => setRenaming(null)}
        />
      )}
      {deleting && (
        <ConfirmTrashDialog
          label={DIALOG_TEXTS.deleteLabel}
          heading={DIALOG_TEXTS.deleteHeading(deleting.name)}
          text={DIALOG_TEXTS.deleteText}
          onConfirm={() => trashOne(deleting.id)}
          onClose={() => setDeleting(null)}
        />
      )}
      {deletingPicked && (
        <ConfirmTrashDialog
          label={DIALOG_TEXTS.deletePickedLabel}
          heading={DIALOG_TEXTS.deletePickedHeading(picked.length)}
          text={DIALOG_TEXTS.deletePickedText}
          onConfirm={trashPicked}
          onClose={() => setDeletingPicked(false)}
        />
      )}
      {merging && (
        <MergeDialog
          titles={picked.map((nb) => nb.title)}
          placeholder={defaultTitle}
          trashOriginals={trashMerged}
          onTrashOriginalsChange={setTrashMerged}
          onMerge={merge}
          onClose={() => setMerging(false)}
        />
      )}
      {printSet && PrintNotebooksDialog && (
        <PrintNotebooksDialog
          set={printSet}
          busy={busy}
          onExport={(root) =>
            void printJob(async () => {
              const { exportPdf } = await import('../../print/printJobs');
              if (await exportPdf(root, NOTEBOOKS_NAME)) show({ kind: 'note', text: PDF_SAVED });
            })
          }
          onPrint={(root) =>
            void printJob(async () => {
              const { printSheets } = await import('../../print/printJobs');
              await printSheets(root);
            })
          }
          onClose={() => setPrintSet(null)}
        />
      )}
      {trashOpen && (
        <TrashPanel
          trash={trash}
          pageCounts={pageCounts}
          onRestore={restoreFromTrashPanel}
          onDeleteForever={deleteForever}
          onEmptyTrash={emptyAll}
          onClose={() => setTrashOpen(false)}
        />
      )}
      {folderOpen && (
        <NotebooksFolderDialog
          onClose={() => setFolderOpen(false)}
          onMessage={(kind, text) => show({ kind, text })}
        />
      )}
      {driveOpen && (
        <DriveBackupDialog
          onClose={() => {
            setDriveOpen(false);
            setStorageFull(isDriveStorageFull());
          }}
        />
      )}
      {helpOpen && HelpDialog && <HelpDialog onClose={() => setHelpOpen(false)} />}
    </main>
  );
}

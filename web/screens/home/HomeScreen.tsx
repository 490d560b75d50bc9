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
import { bannerMessage, type BannerMessage } from '../../platform/banner';
import { errorMessage } from '../../platform/errors';
import { TopBanner } from '../../platform/TopBanner';
import { useFocusOnArrival } from '../../platform/useFocusOnArrival';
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
import { PrintNotebooksDialog, type PrintSet } from './PrintNotebooksDialog';
import { exportPdf, printSheets } from '../../print/printJobs';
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
/** Loads the manual's dialog; the app that shows the shelf hands it down. */
export type LoadHelp = () => Promise<HelpDialogType>;

/** The shelf's one open dialog, with what it acts on. */
type HomeDialog =
  | { name: 'new' }
  | { name: 'rename'; target: Target }
  | { name: 'delete'; target: Target }
  | { name: 'deletePicked' }
  | { name: 'merge' }
  | { name: 'print'; set: PrintSet[] }
  | { name: 'trash' }
  | { name: 'folder' }
  | { name: 'drive' }
  | { name: 'help' };

/** The shelf of notebooks and every command on them. */
export function HomeScreen({ onOpen, loadHelp }: { onOpen: (id: string) => void; loadHelp?: LoadHelp }) {
  const notebooks = useAllNotebooks();
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<HomeSort>(readHomeSort);
  const [banner, setBanner] = useState<BannerMessage | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [dialog, setDialog] = useState<HomeDialog | null>(null);
  // The manual is loaded the first time it is opened, never at start-up. It
  // is shown once loaded rather than through a suspense boundary, which holds
  // revealed content back (about 300 ms); a failed load shows in the banner.
  const [HelpDialog, setHelpDialog] = useState<HelpDialogType | null>(null);
  const [storageFull, setStorageFull] = useState(isDriveStorageFull);
  const [newName, setNewName] = useState('');
  const [newTheme, setNewTheme] = useState(DEFAULT_THEME);
  const [defaultTitle, setDefaultTitle] = useState('Notebook #1');
  const [selecting, setSelecting] = useState(false);
  const [picks, setPicks] = useState<string[]>([]);
  const [trashMerged, setTrashMerged] = useState(true);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const screen = useRef<HTMLElement>(null);
  useFocusOnArrival(screen);

  const show = useCallback((message: BannerNote | null) => {
    if (message) setBanner(message.text ? bannerMessage(message.kind, message.text) : null);
  }, []);
  const showError = (error: unknown, fallback: string) => show({ kind: 'error', text: errorMessage(error, fallback) });
  // A command that ends after its dialog was left closes nothing opened since.
  const closeDialog = useCallback((name: HomeDialog['name']) => setDialog((open) => (open?.name === name ? null : open)), []);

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
  /** What a click on a cover does: open it, or pick it in selection mode. */
  const openOrPick = (id: string) => {
    if (selecting) {
      togglePick(id);
      return;
    }
    // Only the shelf's order of recent notebooks: opening goes on without it.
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
      closeDialog('new');
      setNewName('');
      openOrPick(notebook.id);
    } catch (error) {
      showError(error, COMMAND_TEXTS.createFailed);
    }
  }

  async function rename(id: string, name: string) {
    closeDialog('rename');
    if (!name) return;
    await updateNotebook(id, { title: name }).catch((error) => showError(error, COMMAND_TEXTS.renameFailed));
  }

  async function trashOne(id: string) {
    closeDialog('delete');
    await trashNotebook(id).catch((error) => showError(error, COMMAND_TEXTS.trashFailed));
  }

  async function trashPicked() {
    closeDialog('deletePicked');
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
    closeDialog('merge');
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
      const set: PrintSet[] = [];
      for (const nb of list) set.push({ nb, pages: await loadPages(nb.id) });
      setDialog({ name: 'print', set });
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
  const closeDrive = () => {
    closeDialog('drive');
    setStorageFull(isDriveStorageFull());
  };

  // The items call the newest handlers through one object that never changes.
  const latest = useRef({ openOrPick, show });
  latest.current = { openOrPick, show };
  const shelfActions = useMemo<ShelfActions>(
    () => ({
      open: (id) => latest.current.openOrPick(id),
      rename: (nb) => setDialog({ name: 'rename', target: { id: nb.id, name: nb.title } }),
      shortcut: (nb) => void createDesktopShortcut(nb.id, nb.title).then(latest.current.show),
      delete: (nb) => setDialog({ name: 'delete', target: { id: nb.id, name: nb.title } }),
    }),
    [],
  );

  function openHelp() {
    if (HelpDialog) {
      setDialog({ name: 'help' });
      return;
    }
    loadHelp?.().then(
      (dialog) => {
        setHelpDialog(() => dialog);
        setDialog({ name: 'help' });
      },
      (error: unknown) => showError(error, SOMETHING_WENT_WRONG),
    );
  }

  function renderDialog(open: HomeDialog) {
    const onClose = () => closeDialog(open.name);
    switch (open.name) {
      case 'new':
        return (
          <NewNotebookDialog
            name={newName}
            onNameChange={setNewName}
            theme={newTheme}
            onThemeChange={setNewTheme}
            placeholder={defaultTitle}
            onCreate={create}
            onClose={onClose}
          />
        );
      case 'rename':
        return <RenameDialog title={open.target.name} onRename={(name) => rename(open.target.id, name)} onClose={onClose} />;
      case 'delete':
        return (
          <ConfirmTrashDialog
            label={DIALOG_TEXTS.deleteLabel}
            heading={DIALOG_TEXTS.deleteHeading(open.target.name)}
            text={DIALOG_TEXTS.deleteText}
            onConfirm={() => trashOne(open.target.id)}
            onClose={onClose}
          />
        );
      case 'deletePicked':
        return (
          <ConfirmTrashDialog
            label={DIALOG_TEXTS.deletePickedLabel}
            heading={DIALOG_TEXTS.deletePickedHeading(picked.length)}
            text={DIALOG_TEXTS.deletePickedText}
            onConfirm={trashPicked}
            onClose={onClose}
          />
        );
      case 'merge':
        return (
          <MergeDialog
            titles={picked.map((nb) => nb.title)}
            placeholder={defaultTitle}
            trashOriginals={trashMerged}
            onTrashOriginalsChange={setTrashMerged}
            onMerge={merge}
            onClose={onClose}
          />
        );
      case 'print':
        return (
          <PrintNotebooksDialog
            set={open.set}
            busy={busy}
            onExport={(root) =>
              void printJob(async () => {
                if (await exportPdf(root, NOTEBOOKS_NAME)) show({ kind: 'note', text: PDF_SAVED });
              })
            }
            onPrint={(root) => void printJob(() => printSheets(root))}
            onClose={onClose}
          />
        );
      case 'trash':
        return (
          <TrashPanel
            trash={trash}
            pageCounts={pageCounts}
            onRestore={restoreFromTrashPanel}
            onDeleteForever={deleteForever}
            onEmptyTrash={emptyAll}
            onClose={onClose}
          />
        );
      case 'folder':
        return <NotebooksFolderDialog onClose={onClose} onMessage={(kind, text) => show({ kind, text })} />;
      case 'drive':
        return <DriveBackupDialog onClose={closeDrive} />;
      case 'help':
        return HelpDialog && <HelpDialog onClose={onClose} />;
    }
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
        onNotebooksFolder={() => setDialog({ name: 'folder' })}
        onDriveBackup={() => setDialog({ name: 'drive' })}
        onTrash={() => setDialog({ name: 'trash' })}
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
            setDialog({ name: 'merge' });
          }}
          onPrint={() => void openPrint(picked)}
          onBackUp={() => void backUp(picked)}
          onDelete={() => setDialog({ name: 'deletePicked' })}
        />
      )}
      <div className="shelf">
        <div className="shelf-item">
          <button
            type="button"
            className="mini-cover new"
            onClick={() => {
              refreshDefaultTitle();
              setDialog({ name: 'new' });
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
      {dialog && renderDialog(dialog)}
    </main>
  );
}

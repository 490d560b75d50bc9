import { Suspense, lazy, useEffect, useState } from 'react';
import { db } from '../data/db';
import { startFolderMirror } from '../data/folder/folderMirror';
import { NameClashDialog } from '../data/NameClashPrompt';
import { makeTitlesUnique, markOpened } from '../data/notebooks';
import { startDriveSyncTimer } from '../drive/driveSyncTimer';
import { bridgeMenuUndoRedo } from '../editor/menuBridge';
import { HomeScreen } from '../screens/home/HomeScreen';
import { UpdateDialog } from '../updates/UpdateDialog';
import { AppProvider } from '../platform/AppContext';
import { FullscreenBar } from './FullscreenBar';
import { NoticeBar } from './NoticeBar';
import { SaveFailureBanner } from '../platform/SaveFailureBanner';
import { UnsavedTextBanner } from './UnsavedTextBanner';
import { useDeepLinks } from './useDeepLinks';

/**
 * The screen shown: the shelf, a notebook's cover or the open notebook. It
 * lives in memory only: the address never changes and a reload starts at home.
 */
export type Route = { name: 'home' } | { name: 'cover'; id: string } | { name: 'notebook'; id: string };

// The shelf is every launch's first screen, so its code comes with the entry
// and it paints in the root's first commit: loaded behind the suspense
// boundary it would paint the fallback first, and React holds content back
// for 300 ms after a fallback. The other screens load when first shown.
const CoverScreen = lazy(() => import('../screens/cover/CoverScreen').then((m) => ({ default: m.CoverScreen })));
const NotebookView = lazy(() => import('../screens/notebook/NotebookView').then((m) => ({ default: m.NotebookView })));
/** The manual, loaded the first time the shelf opens it, never at start-up. */
const loadHelp = () => import('./help/HelpDialog').then((m) => m.HelpDialog);

// Test builds only: pages that exercise the shell's pieces before the screens
// that use them exist. Release builds drop this and its chunk.
const ShellHarness = __FOLIO_TEST_BUILD__ ? lazy(() => import('./harness/ShellHarness')) : null;
const harnessRequested = __FOLIO_TEST_BUILD__ && new URLSearchParams(location.search).has('harness');
const PagesHarness = __FOLIO_TEST_BUILD__ ? lazy(() => import('./harness/PagesHarness')) : null;
const pagesHarnessRequested = __FOLIO_TEST_BUILD__ && new URLSearchParams(location.search).has('pages-harness');
// Test builds only: tests open a notebook straight from the root.
const notebookTestHook = __FOLIO_TEST_BUILD__ ? () => import('../screens/notebook/viewTestHook') : null;

/**
 * The one component the page mounts: route, application-wide jobs, the
 * notice bar, the banners of changes not saved and the dialogs that live above every
 * screen.
 */
export function AppRoot() {
  const [route, setRoute] = useState<Route>({ name: 'home' });
  const [notice, setNotice] = useState('');

  // The root's jobs, in this order (children's effects have run before them).
  useEffect(() => bridgeMenuUndoRedo(), []);
  useEffect(() => {
    // Titles left alike stay as they were and are made unique at the next start.
    makeTitlesUnique().catch(() => undefined);
  }, []);
  useEffect(() => startDriveSyncTimer(), []);
  useEffect(() => startFolderMirror(), []);
  useEffect(() => {
    void notebookTestHook?.().then((m) => m.exposeOpenNotebook((id) => setRoute({ name: 'notebook', id })));
  }, []);
  useDeepLinks({
    findNotebook: (id) => db.notebooks.get(id),
    markOpened,
    openCover: (id) => setRoute({ name: 'cover', id }),
    showNotice: setNotice,
  });

  let screen;
  if (ShellHarness && harnessRequested) screen = <ShellHarness />;
  else if (PagesHarness && pagesHarnessRequested) screen = <PagesHarness />;
  else if (route.name === 'home') screen = <HomeScreen onOpen={(id) => setRoute({ name: 'cover', id })} loadHelp={loadHelp} />;
  else if (route.name === 'cover')
    screen = (
      <CoverScreen
        key={route.id}
        notebookId={route.id}
        onOpen={() => setRoute({ name: 'notebook', id: route.id })}
        onBack={() => setRoute({ name: 'home' })}
      />
    );
  else screen = <NotebookView key={route.id} notebookId={route.id} onClose={() => setRoute({ name: 'cover', id: route.id })} />;

  return (
    <>
      <FullscreenBar />
      <UpdateDialog />
      <NameClashDialog />
      <AppProvider>
        <NoticeBar text={notice} onDismiss={() => setNotice('')} />
        <UnsavedTextBanner />
        <SaveFailureBanner />
        <Suspense fallback={<div className="loading">Opening…</div>}>{screen}</Suspense>
      </AppProvider>
    </>
  );
}

import { flowHarnessRequested, shelfReady } from './startEarly';
// The base styles come before any screen's, which the cascade lets win at
// equal weight: the print styles' white page over the desk behind it.
import '../platform/styles/app.css';
import { lazy, StrictMode, Suspense } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './AppRoot';

// Test builds carry the text-flow harness; release builds drop it.
const FlowHarness = __FOLIO_TEST_BUILD__ ? lazy(() => import('./harness/FlowHarness')) : null;

const container = document.getElementById('root');
if (!container) throw new RangeError('index.html has no #root element');
// Test builds expose the store to browser tests and benchmarks, and the page
// side of the host bridge and the notebooks-folder mirror to the host
// end-to-end tests, and the Drive requests to both.
if (__FOLIO_TEST_BUILD__) {
  void import('../undo/storeTestHook');
  void import('./testHooks');
  void import('../data/folder/folderTestHook');
  void import('../drive/driveTestHook');
}

// The first commit holds the shelf with its notebooks in their own faces:
// one render instead of an empty shelf filled a moment later, and the
// store's answers meet no render in their way.
void shelfReady.then(() =>
  createRoot(container).render(
    <StrictMode>
      {FlowHarness && flowHarnessRequested ? (
        <Suspense fallback={null}>
          <FlowHarness />
        </Suspense>
      ) : (
        <AppRoot />
      )}
    </StrictMode>,
  ),
);

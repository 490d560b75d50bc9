import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './shell/AppRoot';
import './styles/app.css';

const container = document.getElementById('root');
if (!container) throw new RangeError('index.html has no #root element');
// Test builds expose the store to browser tests and benchmarks, and the page
// side of the host bridge and the notebooks-folder mirror to the host
// end-to-end tests.
if (__FOLIO_TEST_BUILD__) {
  void import('./data/storeTestHook');
  void import('./shell/testHooks');
  void import('./data/folder/folderTestHook');
}

createRoot(container).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);

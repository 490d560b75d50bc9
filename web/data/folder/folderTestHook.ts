// Test builds only: the host end-to-end tests drive the notebooks-folder
// mirror through `window.__folioFolder`. main.tsx loads this behind
// `__FOLIO_TEST_BUILD__`, so release builds never contain it.

import * as mirror from './folderMirror';

(window as unknown as { __folioFolder: unknown }).__folioFolder = { ...mirror };

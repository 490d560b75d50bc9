// Test builds only: browser tests and the benchmark drive the store on the
// real engine through `window.__folioStore` until screens exist. main.tsx
// loads this module behind `__FOLIO_TEST_BUILD__`, so release builds never
// contain it.

import * as backup from './backup';
import { db } from './db';
import * as journal from '../undo/journal';
import * as nameClash from './nameClash';
import * as notebooks from './notebooks';
import * as pages from './pages';

(window as unknown as { __folioStore: unknown }).__folioStore = {
  db,
  ...notebooks,
  ...pages,
  ...backup,
  ...nameClash,
  journal,
};

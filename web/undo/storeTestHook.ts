// Test builds only: browser tests and the benchmark drive the store on the
// real engine through `window.__folioStore` until screens exist. It lives in
// the undo room, the lowest that sees all it exposes: the store and the
// journal with the edits that record their steps. main.tsx loads this module
// behind `__FOLIO_TEST_BUILD__`, so release builds never contain it.

import * as backup from '../data/backup';
import { db } from '../data/db';
import * as nameClash from '../data/nameClash';
import * as notebooks from '../data/notebooks';
import * as pages from '../data/pages';
import * as journal from './journal';
import * as pageEdits from './pageEdits';

(window as unknown as { __folioStore: unknown }).__folioStore = {
  db,
  ...notebooks,
  ...pages,
  ...pageEdits,
  ...backup,
  ...nameClash,
  journal,
};

// Test builds only: the Drive sign-in and requests for browser tests, host
// end-to-end tests, sync and bringing back, through `window.__folioDrive`.
// main.tsx loads this behind __FOLIO_TEST_BUILD__, so release builds hold none
// of it.
import * as api from './driveApi';
import * as auth from './driveAuth';
import * as files from './driveFiles';
import * as bringBack from './driveBringBack';
import * as duplicates from './driveDuplicates';
import { driveFetch } from './driveFetch';
import { overrideDriveSettings, driveSettings } from './driveSettings';
import * as storage from './driveStorage';
import * as sync from './driveSync';
import * as records from './syncRecords';

(window as unknown as { __folioDrive: unknown }).__folioDrive = {
  ...auth,
  ...api,
  ...files,
  ...storage,
  ...sync,
  ...records,
  ...bringBack,
  ...duplicates,
  driveFetch,
  driveSettings,
  overrideDriveSettings,
};

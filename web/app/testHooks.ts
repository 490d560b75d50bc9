// Test builds only: hands the page side of the host bridge to the host
// end-to-end tests, which drive it over the DevTools protocol. main.tsx loads
// this behind __FOLIO_TEST_BUILD__, so release builds hold none of it.
import * as host from '../platform/host';
import * as shell from '../platform/shellServices';

export interface TestHooks {
  host: typeof host;
  shell: typeof shell;
}

(globalThis as { __folioTest?: TestHooks }).__folioTest = { host, shell };

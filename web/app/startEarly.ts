/**
 * The entry's first import, so that the shelf's read and its faces start
 * before the rest of the app's code is evaluated (at a cold launch, 100 ms
 * and more).
 */
import { startShelfEarly } from '../screens/home/homeQueries';

/** Whether this page is the test builds' flow harness, which shows no shelf. */
export const flowHarnessRequested = __FOLIO_TEST_BUILD__ && new URLSearchParams(location.search).has('flow-harness');

/** Settles once the shelf's notebooks and faces are in, never failing. */
export const shelfReady: Promise<void> = flowHarnessRequested ? Promise.resolve() : startShelfEarly();

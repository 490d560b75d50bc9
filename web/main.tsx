import { lazy, StrictMode, Suspense } from 'react';
import { createRoot } from 'react-dom/client';
import { PlaceholderRoot } from './shell/PlaceholderRoot';
import './styles/app.css';

if (__FOLIO_TEST_BUILD__) void import('./shell/testHooks');

// Test builds carry the text-flow harness; release builds drop it.
const FlowHarness = __FOLIO_TEST_BUILD__ ? lazy(() => import('./editor/pagination/harness/FlowHarness')) : null;

const container = document.getElementById('root');
if (!container) throw new RangeError('index.html has no #root element');
// Test builds expose the store to browser tests and benchmarks.
if (__FOLIO_TEST_BUILD__) void import('./data/storeTestHook');

const harness = FlowHarness && new URLSearchParams(location.search).has('flow-harness');
createRoot(container).render(
  <StrictMode>
    {harness ? (
      <Suspense fallback={null}>
        <FlowHarness />
      </Suspense>
    ) : (
      <PlaceholderRoot />
    )}
  </StrictMode>,
);

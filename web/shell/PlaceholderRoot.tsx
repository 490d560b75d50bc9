import { Suspense, lazy } from 'react';
import { APP_TITLE, APP_VERSION } from './appInfo';

// Loaded on first render as its own chunk, like the app's other on-demand code.
const PlaceholderShelf = lazy(() => import('./PlaceholderShelf'));

/// Stands in for the application root until the real one lands.
export function PlaceholderRoot() {
  return (
    <main className="placeholder-root" data-testid="app-root">
      <h1>{APP_TITLE}</h1>
      <Suspense fallback={<p className="placeholder-loading">Opening…</p>}>
        <PlaceholderShelf version={APP_VERSION} />
      </Suspense>
    </main>
  );
}

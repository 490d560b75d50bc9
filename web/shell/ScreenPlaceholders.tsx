import { APP_TITLE, versionLine } from './appInfo';

// Stand-ins for the home and cover screens until they are built; loaded on first use
// like the screens themselves.

export function HomePlaceholder(_props: { onOpen: (id: string) => void }) {
  return (
    <main className="screen-placeholder" data-testid="home-screen">
      <h1>{APP_TITLE}</h1>
      <p className="dim">{versionLine}</p>
    </main>
  );
}

export function CoverPlaceholder({ notebookId, onOpen, onBack }: { notebookId: string; onOpen: () => void; onBack: () => void }) {
  return (
    <main className="screen-placeholder" data-testid="cover-screen" data-notebook-id={notebookId}>
      <button type="button" className="btn primary" onClick={onOpen}>
        Open
      </button>
      <button type="button" className="link-btn" onClick={onBack}>
        Back
      </button>
    </main>
  );
}

// Stand-in for the notebook view until it is built; loaded on first use like
// the screens themselves.

export function NotebookPlaceholder({ notebookId, onClose }: { notebookId: string; onClose: () => void }) {
  return (
    <main className="screen-placeholder" data-testid="notebook-screen" data-notebook-id={notebookId}>
      <button type="button" className="btn" onClick={onClose}>
        Close
      </button>
    </main>
  );
}

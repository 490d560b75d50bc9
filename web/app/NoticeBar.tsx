/** The root's status strip across the top; it stays until dismissed. */
export function NoticeBar({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  if (!text) return null;
  return (
    <div className="notice-bar" role="status">
      {text}{' '}
      <button type="button" className="link-btn" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}

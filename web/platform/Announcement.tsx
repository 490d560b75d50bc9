/**
 * A line that screen readers read out whenever its text changes; nothing is
 * drawn for sighted users, who see the same news elsewhere on the screen.
 */
export function Announcement({ text }: { text: string }) {
  return (
    <span className="sr-only" role="status">
      {text}
    </span>
  );
}

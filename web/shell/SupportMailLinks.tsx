import { SUPPORT_ADDRESS } from './appInfo';
import { openSupportMail } from './externalLinks';

const LINKS = [
  { label: 'Report a bug', subject: 'Reporting a bug' },
  { label: 'Send feedback', subject: 'Feedback Suggestion' },
];

/// The two support mail buttons of the menus; `onDone` runs first so a menu can
/// close itself.
export function SupportMailLinks({ className, onDone }: { className: string; onDone?: () => void }) {
  return (
    <>
      {LINKS.map(({ label, subject }) => (
        <button
          key={label}
          type="button"
          className={className}
          title={`Email ${SUPPORT_ADDRESS}`}
          onClick={() => {
            onDone?.();
            // A failing opener shows nothing; the user can write by hand.
            openSupportMail(subject).catch(() => undefined);
          }}
        >
          {label}
        </button>
      ))}
    </>
  );
}

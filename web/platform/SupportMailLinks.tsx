import { SUPPORT_ADDRESS } from './appInfo';
import { SUPPORT_LINKS } from './constants';
import { openSupportMail } from './externalLinks';

/**
 * The two support mail buttons of the menus; `onDone` runs first so a menu can
 * close itself. In a menu of the menu pattern they take its items' `role`.
 */
export function SupportMailLinks({ className, role, onDone }: { className: string; role?: 'menuitem'; onDone?: () => void }) {
  return (
    <>
      {SUPPORT_LINKS.map(({ label, subject }) => (
        <button
          key={label}
          type="button"
          role={role}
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

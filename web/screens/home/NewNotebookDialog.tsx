import { COVER_THEMES } from '../../data/constants';
import { DIALOG_TEXTS as T, NAME_MAX_LENGTH } from './constants';
import { Dialog } from '../../platform/dialog/Dialog';
import { useActOnce } from './useActOnce';

export interface NewNotebookDialogProps {
  name: string;
  onNameChange: (name: string) => void;
  theme: string;
  onThemeChange: (theme: string) => void;
  placeholder: string;
  /** Creates the notebook with the trimmed name and the theme. */
  onCreate: () => Promise<void>;
  onClose: () => void;
}

export function NewNotebookDialog(props: NewNotebookDialogProps) {
  const [acting, act] = useActOnce();
  const create = () => act(props.onCreate);
  return (
    <Dialog label={T.newHeading} onClose={props.onClose}>
      <h2>{T.newHeading}</h2>
      <label>
        {T.name}
        <input
          type="text"
          autoFocus
          maxLength={NAME_MAX_LENGTH}
          placeholder={props.placeholder}
          value={props.name}
          onChange={(event) => props.onNameChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') void create();
          }}
        />
      </label>
      <div className="theme-picker">
        {COVER_THEMES.map((theme) => (
          <button
            key={theme.id}
            type="button"
            className={theme.id === props.theme ? 'theme-option selected' : 'theme-option'}
            aria-pressed={theme.id === props.theme}
            data-theme={theme.id}
            onClick={() => props.onThemeChange(theme.id)}
          >
            <span className="swatch" />
            {theme.emoji} {theme.label}
          </button>
        ))}
      </div>
      <div className="modal-actions">
        <button type="button" className="btn" onClick={props.onClose}>
          {T.cancel}
        </button>
        <button type="button" className="btn primary" disabled={acting} onClick={() => void create()}>
          {T.create}
        </button>
      </div>
    </Dialog>
  );
}

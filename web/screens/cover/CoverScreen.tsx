import { useLiveQuery } from 'dexie-react-hooks';
import { useEffect, useRef, useState } from 'react';
import { COVER_THEMES } from '../../data/constants';
import { db } from '../../data/db';
import { updateNotebook } from '../../data/notebooks';
import type { Notebook } from '../../data/types';
import { DateFields } from '../../editor/DateFields';
import { useObjectUrl } from '../../editor/useObjectUrl';
import { useApp } from '../../platform/AppContext';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import { errorMessage } from '../../platform/errors';
import { useFocusOnArrival } from '../../platform/useFocusOnArrival';
import { AutoGrowTextArea } from './AutoGrowTextArea';
import { COVER_OPEN_MS, COVER_PICTURE_ACCEPT, COVER_TEXTS as T, OWNER_MAX_LENGTH, TITLE_MAX_LENGTH } from './constants';
import { lastOpenedLabel } from './coverLabels';
import { coverTitleSize } from './coverTitleSize';
import { prepareCoverPicture } from './prepareCoverPicture';
import './CoverScreen.css';

type EditCopy = Pick<Notebook, 'title' | 'owner' | 'startDate'>;

export interface CoverScreenProps {
  notebookId: string;
  onOpen: () => void;
  onBack: () => void;
}

/**
 * The notebook's closed cover: its title, owner, start date, theme and
 * picture, and the way into the notebook.
 */
export function CoverScreen({ notebookId, onOpen, onBack }: CoverScreenProps) {
  const { trackSave, saveInBackground, reduceMotion } = useApp();
  const notebook = useLiveQuery(() => db.notebooks.get(notebookId), [notebookId]);
  const [edit, setEdit] = useState<EditCopy | null>(null);
  // The newest edit copy, and whether it holds typing not yet saved: both are
  // read when the screen goes or the window closes, outside any render.
  const latest = useRef<EditCopy | null>(null);
  const unsaved = useRef(false);
  const [opening, setOpening] = useState(false);
  const openTimer = useRef<number | undefined>(undefined);
  const [pictureError, setPictureError] = useState('');
  const pictureInput = useRef<HTMLInputElement>(null);
  const picture = notebook?.coverImage;
  const pictureUrl = useObjectUrl(picture, picture ? `${notebook!.updatedAt}:${picture.size}:${picture.type}` : '');

  if (notebook && !edit) {
    const copy = { title: notebook.title, owner: notebook.owner, startDate: notebook.startDate };
    latest.current = copy;
    setEdit(copy);
  }

  const change = (changes: Partial<EditCopy>) => {
    const next = { ...latest.current!, ...changes };
    latest.current = next;
    unsaved.current = true;
    setEdit(next);
  };

  const save = () => {
    const copy = latest.current;
    if (!copy) return;
    unsaved.current = false;
    void saveInBackground(
      updateNotebook(notebookId, copy)
        .then(() => db.notebooks.get(notebookId))
        .then((stored) => {
          // Cleaning and the unique-title rule may have changed the title;
          // typing since this save is kept.
          if (!stored || latest.current !== copy || stored.title === copy.title) return;
          const next = { ...copy, title: stored.title };
          latest.current = next;
          setEdit(next);
        }),
    );
  };
  const saveRef = useRef(save);
  saveRef.current = save;

  // Typing still in a field is written when the window closes and when the
  // screen goes (a deep link, "← All notebooks").
  useEffect(() => {
    const flush = () => {
      if (unsaved.current) saveRef.current();
    };
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, flush);
    return () => {
      window.removeEventListener(NOTEBOOK_FLUSH_EVENT, flush);
      flush();
    };
  }, []);

  // A screen left during the opening must not open the notebook afterwards.
  useEffect(() => () => window.clearTimeout(openTimer.current), []);
  const stage = useRef<HTMLElement>(null);
  useFocusOnArrival(stage, !!notebook && !!edit);

  if (!notebook || !edit) return null;

  const open = () => {
    if (reduceMotion) {
      onOpen();
      return;
    }
    if (opening) return;
    setOpening(true);
    openTimer.current = window.setTimeout(onOpen, COVER_OPEN_MS);
  };

  const choosePicture = async (file: File | undefined) => {
    if (!file) return;
    setPictureError('');
    try {
      const blob = await prepareCoverPicture(file);
      await trackSave(updateNotebook(notebookId, { coverImage: blob }));
    } catch (error) {
      setPictureError(errorMessage(error, T.unusable));
    }
  };

  const removePicture = () => {
    setPictureError('');
    void saveInBackground(updateNotebook(notebookId, { coverImage: undefined }));
  };

  return (
    <main ref={stage} className="cover-stage" data-theme={notebook.theme} data-testid="cover-screen" data-notebook-id={notebookId}>
      {/* The screen's heading for assistive technology; the eye reads the title on the cover. */}
      <h1 className="sr-only">{notebook.title}</h1>
      <button type="button" className="link-btn back" onClick={onBack}>
        {T.back}
      </button>
      <div className={opening ? 'cover-book opening' : 'cover-book'}>
        <div className="cover-pages" />
        <div className="cover-front">
          <div className="cover-inside" />
          <div className="cover-outside">
            <div className="cover-spine" />
            <div className="cover-content">
              {pictureUrl && (
                <div className="cover-photo">
                  <img src={pictureUrl} alt={T.pictureAlt} draggable={false} />
                </div>
              )}
              <AutoGrowTextArea
                className="cover-title"
                ariaLabel={T.titleLabel}
                maxLength={TITLE_MAX_LENGTH}
                style={{ fontSize: coverTitleSize(edit.title.length) }}
                value={edit.title}
                onChange={(title) => change({ title })}
                onBlur={save}
              />
              <div className="cover-rule" />
              <label className="cover-field">
                <span>{T.owner}</span>
                <AutoGrowTextArea
                  ariaLabel={T.owner}
                  placeholder={T.ownerPlaceholder}
                  maxLength={OWNER_MAX_LENGTH}
                  value={edit.owner}
                  onChange={(owner) => change({ owner })}
                  onBlur={save}
                />
              </label>
              <label className="cover-field">
                <span>{T.started}</span>
                <DateFields
                  value={edit.startDate}
                  ariaLabel={T.startDate}
                  onChange={(startDate) => {
                    change({ startDate });
                    save();
                  }}
                />
              </label>
              <p className="cover-last">{lastOpenedLabel(notebook.prevOpenedAt)}</p>
              <button type="button" className="cover-open" onClick={open}>
                {T.open}
              </button>
            </div>
          </div>
        </div>
      </div>
      <div className="cover-styles" role="group" aria-label={T.styles}>
        {COVER_THEMES.map((theme) => (
          <button
            key={theme.id}
            type="button"
            className={theme.id === notebook.theme ? 'style-chip selected' : 'style-chip'}
            aria-pressed={theme.id === notebook.theme}
            onClick={() => void saveInBackground(updateNotebook(notebookId, { theme: theme.id }))}
          >
            {theme.emoji} {theme.label}
          </button>
        ))}
      </div>
      <div className="cover-picture-row" role="group" aria-label={T.picture}>
        <button type="button" className="style-chip" onClick={() => pictureInput.current?.click()}>
          {picture ? T.changePicture : T.addPicture}
        </button>
        <input
          ref={pictureInput}
          type="file"
          hidden
          accept={COVER_PICTURE_ACCEPT}
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            void choosePicture(file);
          }}
        />
        {picture && (
          <button type="button" className="style-chip" onClick={removePicture}>
            {T.removePicture}
          </button>
        )}
        {pictureError && (
          <span className="error-text" role="alert">
            {pictureError}
          </span>
        )}
      </div>
    </main>
  );
}

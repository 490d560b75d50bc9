import {
  ADD_LINK,
  CANCEL,
  LINK_TEXT_CAPTION,
  LINK_TEXT_LABEL,
  LINK_TEXT_PLACEHOLDER,
  LINK_URL_CAPTION,
  LINK_URL_LABEL,
  LINK_URL_PLACEHOLDER,
  REMOVE_LINK,
} from './constants';
import { ToolbarPopover } from './ToolbarPopover';

interface LinkPopoverProps {
  text: string;
  url: string;
  setText: (text: string) => void;
  setUrl: (url: string) => void;
  inLink: boolean;
  onApply: () => void;
  onRemove: () => void;
  onCancel: () => void;
}

export function LinkPopover({ text, url, setText, setUrl, inLink, onApply, onRemove, onCancel }: LinkPopoverProps) {
  return (
    <ToolbarPopover className="form link-pop" focusField>
      <label>
        <span>{LINK_TEXT_CAPTION}</span>
        <input
            value={text}
          placeholder={LINK_TEXT_PLACEHOLDER}
          aria-label={LINK_TEXT_LABEL}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <label>
        <span>{LINK_URL_CAPTION}</span>
        <input
          value={url}
          placeholder={LINK_URL_PLACEHOLDER}
          aria-label={LINK_URL_LABEL}
          onChange={(event) => setUrl(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            onApply();
          }}
        />
      </label>
      <div className="pop-actions">
        {inLink && (
          <button type="button" className="btn" onClick={onRemove}>
            {REMOVE_LINK}
          </button>
        )}
        <button type="button" className="btn" onClick={onCancel}>
          {CANCEL}
        </button>
        <button type="button" className="btn primary" disabled={!url.trim()} onClick={onApply}>
          {ADD_LINK}
        </button>
      </div>
    </ToolbarPopover>
  );
}

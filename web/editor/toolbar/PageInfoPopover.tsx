import type { PageMetaChanges } from '../../data/types';
import { PAGE_INFO_DATE, PAGE_INFO_HEADING, PAGE_INFO_TAGS, PAGE_INFO_TITLE } from './constants';
import { ToolbarPopover } from './ToolbarPopover';

export interface PageSwitches {
  date: boolean;
  title: boolean;
  tags: boolean;
}

/** What turning one row on or off stores: off empties the row too. */
export function pageSwitchChanges(row: keyof PageSwitches, on: boolean): PageMetaChanges {
  if (row === 'date') return on ? { showDate: true } : { showDate: false, date: '' };
  if (row === 'title') return on ? { showTitle: true } : { showTitle: false, title: '' };
  return on ? { showTags: true } : { showTags: false, tags: [] };
}

const ROWS: [keyof PageSwitches, string][] = [
  ['date', PAGE_INFO_DATE],
  ['title', PAGE_INFO_TITLE],
  ['tags', PAGE_INFO_TAGS],
];

export function PageInfoPopover({ switches, onChange }: { switches: PageSwitches; onChange: (changes: PageMetaChanges) => void }) {
  return (
    <ToolbarPopover className="form page-info-pop">
      <p>{PAGE_INFO_HEADING}</p>
      {ROWS.map(([row, caption]) => (
        <label key={row} className="check-row">
          <input
            type="checkbox"
            checked={switches[row]}
            onChange={(event) => onChange(pageSwitchChanges(row, event.target.checked))}
          />
          {caption}
        </label>
      ))}
    </ToolbarPopover>
  );
}

import { CANCEL, INSERT_TABLE, TABLE_COLUMNS, TABLE_MAX_COLUMNS, TABLE_MAX_ROWS, TABLE_ROWS } from './constants';
import { ToolbarPopover } from './ToolbarPopover';

interface TablePopoverProps {
  rows: string;
  columns: string;
  setRows: (text: string) => void;
  setColumns: (text: string) => void;
  onInsert: () => void;
  onCancel: () => void;
}

export function TablePopover({ rows, columns, setRows, setColumns, onInsert, onCancel }: TablePopoverProps) {
  return (
    <ToolbarPopover className="form table-pop">
      <label>
        <span>{TABLE_ROWS}</span>
        <input type="number" min={1} max={TABLE_MAX_ROWS} value={rows} onChange={(event) => setRows(event.target.value)} />
      </label>
      <label>
        <span>{TABLE_COLUMNS}</span>
        <input
          type="number"
          min={1}
          max={TABLE_MAX_COLUMNS}
          value={columns}
          onChange={(event) => setColumns(event.target.value)}
        />
      </label>
      <div className="pop-actions">
        <button type="button" className="btn" onClick={onCancel}>
          {CANCEL}
        </button>
        <button type="button" className="btn primary" onClick={onInsert}>
          {INSERT_TABLE}
        </button>
      </div>
    </ToolbarPopover>
  );
}

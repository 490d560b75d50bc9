import { SELECT_TEXTS as T } from './constants';

export interface SelectBarProps {
  count: number;
  busy: boolean;
  canSelectAll: boolean;
  onSelectAll: () => void;
  onDeselectAll: () => void;
  onMerge: () => void;
  onPrint: () => void;
  onBackUp: () => void;
  onDelete: () => void;
}

/** What selection mode does with the picked notebooks. */
export function SelectBar(props: SelectBarProps) {
  const { count, busy } = props;
  return (
    <div className="select-bar" role="toolbar" aria-label={T.bar}>
      <span className="select-count">{T.count(count)}</span>
      <button type="button" className="btn" disabled={!props.canSelectAll} onClick={props.onSelectAll}>
        {T.selectAll}
      </button>
      <button type="button" className="btn" disabled={count === 0} onClick={props.onDeselectAll}>
        {T.deselectAll}
      </button>
      <button type="button" className="btn" disabled={busy || count < 2} onClick={props.onMerge}>
        {T.merge}
      </button>
      <button type="button" className="btn" disabled={busy || count === 0} onClick={props.onPrint}>
        {T.print}
      </button>
      <button type="button" className="btn" disabled={busy || count === 0} onClick={props.onBackUp}>
        {T.backUp}
      </button>
      <button type="button" className="btn danger-btn" disabled={busy || count === 0} onClick={props.onDelete}>
        {T.delete}
      </button>
    </div>
  );
}

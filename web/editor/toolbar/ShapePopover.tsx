import type { ShapeKind } from '../../data/types';
import { SHAPE_CHOICES } from './catalogues';
import { insertShapeLabel } from './constants';
import { ShapeChoiceIcon } from './icons';
import { ToolbarPopover } from './ToolbarPopover';

export function ShapePopover({ color, onPick }: { color: string; onPick: (kind: ShapeKind) => void }) {
  return (
    <ToolbarPopover className="shape-pop">
      {SHAPE_CHOICES.map(({ kind, label, icon }) => (
        <button key={kind} type="button" className="shape-choice" title={label} aria-label={insertShapeLabel(label)} onClick={() => onPick(kind)}>
          <ShapeChoiceIcon icon={icon} color={color} />
        </button>
      ))}
    </ToolbarPopover>
  );
}

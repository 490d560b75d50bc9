import { ruledLineOffsets } from './geometry';

/**
 * The ruled lines and margin rules under a page; empty when `show` is off,
 * while the text keeps the same grid.
 */
export function PaperLines({ unit, show }: { unit: number; show: boolean }) {
  return (
    <div className="paper-lines" aria-hidden="true">
      {show && (
        <>
          <div className="margin-rule left" />
          <div className="margin-rule right" />
          {ruledLineOffsets(unit).map((y) => (
            <div key={y} className="rule" style={{ top: y }} />
          ))}
        </>
      )}
    </div>
  );
}

import { useState, type ReactNode } from 'react';
import { trashNotebook } from '../../data/notebooks';
import { Dialog } from '../../platform/dialog/Dialog';
import { errorMessage } from '../../platform/errors';
import { DUPLICATES_TEXTS as T, progressText } from '../dialogTexts';
import { isDriveConnected } from '../driveAuth';
import {
  findDriveDuplicates,
  findLocalDuplicates,
  trashDriveFiles,
  type DriveDuplicateCopy,
  type DriveDuplicateGroup,
  type LocalDuplicateGroup,
} from '../driveDuplicates';
import { useLoadOnOpen } from './useLoadOnOpen';

type Action = 'trashLocal' | 'check' | 'trashDrive';
type Confirmation = 'none' | 'local' | 'drive';

/** Every copy but the first of each group: the first is the one to keep. */
function allButFirst<C>(groups: readonly { copies: C[] }[], id: (copy: C) => string): Set<string> {
  return new Set(groups.flatMap((group) => group.copies.slice(1).map(id)));
}

/** Copies on this computer first, then the newest. */
function keepOrder(a: DriveDuplicateCopy, b: DriveDuplicateCopy): number {
  return Number(b.onThisComputer) - Number(a.onThisComputer) || b.stamp - a.stamp;
}

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

interface CopyView {
  key: string;
  title: string;
  /** The checkbox's accessible label. */
  remove: string;
  detail: string;
}

interface DuplicateListProps {
  label: string;
  groups: CopyView[][];
  ticked: ReadonlySet<string>;
  onToggle: (key: string) => void;
  busy: boolean;
  confirming: boolean;
  onAsk: () => void;
  ask: string;
  question: string;
  yes: string;
  onYes: () => void;
  onCancel: () => void;
}

/**
 * One section's groups, the first copy of each marked Keep and the others
 * with a checkbox, then the button that asks before moving the ticked ones.
 */
function DuplicateList(props: DuplicateListProps) {
  return (
    <>
      <ul className="drive-list" aria-label={props.label}>
        {props.groups.map((copies) => (
          <li key={copies[0]?.key}>
            {copies.map((copy, i) => (
              <label key={copy.key} className="check">
                {i === 0 ? (
                  <span className="dim">{T.keep}</span>
                ) : (
                  <input
                    type="checkbox"
                    aria-label={copy.remove}
                    checked={props.ticked.has(copy.key)}
                    disabled={props.busy}
                    onChange={() => props.onToggle(copy.key)}
                  />
                )}
                <span>
                  {copy.title} <span className="dim">{copy.detail}</span>
                </span>
              </label>
            ))}
          </li>
        ))}
      </ul>
      {props.confirming ? (
        <div className="drive-confirm">
          <p className="dim">{props.question}</p>
          <div className="modal-actions">
            <button type="button" className="btn" disabled={props.busy} onClick={props.onCancel}>
              {T.cancel}
            </button>
            <button type="button" className="btn danger-btn" disabled={props.busy} onClick={props.onYes}>
              {props.yes}
            </button>
          </div>
        </div>
      ) : (
        <button type="button" className="btn" disabled={props.busy || props.ticked.size === 0} onClick={props.onAsk}>
          {props.ask}
        </button>
      )}
    </>
  );
}

function Section({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section>
      <h3>{heading}</h3>
      {children}
    </section>
  );
}

/**
 * Notebooks with the same content, on this computer and in Drive, and moving
 * the copies not kept to the trash here or to Drive's trash.
 */
export function FindDuplicatesDialog({ onClose }: { onClose: () => void }) {
  const [driveShown] = useState(isDriveConnected);
  const [local, setLocal] = useState<LocalDuplicateGroup[] | null>(null);
  const [drive, setDrive] = useState<DriveDuplicateGroup[] | null>(null);
  const [tickedLocal, setTickedLocal] = useState<ReadonlySet<string>>(() => new Set());
  const [tickedDrive, setTickedDrive] = useState<ReadonlySet<string>>(() => new Set());
  const [running, setRunning] = useState<Action | null>(null);
  const [progress, setProgress] = useState('');
  const [confirm, setConfirm] = useState<Confirmation>('none');
  const [status, setStatus] = useState('');
  const [error, setError] = useState('');
  const busy = running !== null;

  const showLocal = (groups: LocalDuplicateGroup[]) => {
    setLocal(groups);
    setTickedLocal(allButFirst(groups, (copy) => copy.id));
  };

  useLoadOnOpen(findLocalDuplicates, showLocal, (failure) => setError(errorMessage(failure, T.localFailed)));

  async function run(action: Action, fallback: string, task: () => Promise<void>) {
    setRunning(action);
    setError('');
    try {
      await task();
    } catch (failure) {
      setError(errorMessage(failure, fallback));
    } finally {
      setRunning(null);
      setProgress('');
    }
  }

  const trashLocal = () =>
    run('trashLocal', T.trashFailed, async () => {
      const ids = [...tickedLocal];
      for (const id of ids) await trashNotebook(id);
      setStatus(T.movedLocal(ids.length));
      setConfirm('none');
      showLocal(await findLocalDuplicates());
    });

  const checkDrive = () => {
    setStatus('');
    return run('check', T.readFailed, async () => {
      const groups = await findDriveDuplicates((done, total) => setProgress(progressText(done, total)));
      const sorted = groups.map((group) => ({ ...group, copies: [...group.copies].sort(keepOrder) }));
      setDrive(sorted);
      setTickedDrive(allButFirst(sorted, (copy) => copy.fileId));
    });
  };

  const trashDrive = () =>
    run('trashDrive', T.driveTrashFailed, async () => {
      const count = await trashDriveFiles([...tickedDrive]);
      setStatus(T.movedDrive(count));
      setConfirm('none');
      setDrive(null);
      setTickedDrive(new Set());
    });

  const driveDetail = (copy: DriveDuplicateCopy) => {
    const saved = copy.stamp !== 0 ? T.saved(new Date(copy.stamp).toLocaleDateString()) : '';
    const used = copy.onThisComputer ? (saved ? T.usedHere : T.usedHere.trimStart()) : '';
    return saved + used;
  };

  return (
    <Dialog label={T.heading} onClose={() => !busy && onClose()}>
      <h2>{T.heading}</h2>
      <p className="dim">{T.intro}</p>
      <Section heading={T.localHeading}>
        {local === null && !error && <p className="dim">{T.looking}</p>}
        {local?.length === 0 && <p className="dim">{T.noLocal}</p>}
        {local && local.length > 0 && (
          <DuplicateList
            label={T.localListLabel}
            groups={local.map((group) =>
              group.copies.map((copy) => ({
                key: copy.id,
                title: copy.title,
                remove: T.remove(copy.title),
                detail: T.pages(copy.pages),
              })),
            )}
            ticked={tickedLocal}
            onToggle={(id) => setTickedLocal((set) => toggled(set, id))}
            busy={busy}
            confirming={confirm === 'local'}
            onAsk={() => setConfirm('local')}
            ask={T.moveLocal(tickedLocal.size)}
            question={T.confirmLocal(tickedLocal.size)}
            yes={T.confirmLocalYes}
            onYes={() => void trashLocal()}
            onCancel={() => setConfirm('none')}
          />
        )}
      </Section>
      {driveShown && (
        <Section heading={T.driveHeading}>
          {drive === null && (
            <>
              <button type="button" className="btn" disabled={busy} onClick={() => void checkDrive()}>
                {running === 'check' ? T.checking(progress) : T.check}
              </button>
              <p className="dim">{T.checkNote}</p>
            </>
          )}
          {drive?.length === 0 && <p className="dim">{T.noDrive}</p>}
          {drive && drive.length > 0 && (
            <DuplicateList
              label={T.driveListLabel}
              groups={drive.map((group) =>
                group.copies.map((copy) => ({
                  key: copy.fileId,
                  title: copy.title,
                  remove: T.removeDrive(copy.title),
                  detail: driveDetail(copy),
                })),
              )}
              ticked={tickedDrive}
              onToggle={(id) => setTickedDrive((set) => toggled(set, id))}
              busy={busy}
              confirming={confirm === 'drive'}
              onAsk={() => setConfirm('drive')}
              ask={T.moveDrive(tickedDrive.size)}
              question={T.confirmDrive(tickedDrive.size)}
              yes={T.confirmDriveYes}
              onYes={() => void trashDrive()}
              onCancel={() => setConfirm('none')}
            />
          )}
        </Section>
      )}
      {status && (
        <p className="dim" role="status">
          {status}
        </p>
      )}
      {error && <p className="error-text">{error}</p>}
      <div className="modal-actions">
        <button type="button" className="btn" disabled={busy} onClick={onClose}>
          {T.close}
        </button>
      </div>
    </Dialog>
  );
}

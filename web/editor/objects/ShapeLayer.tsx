import { useCallback, useEffect, useRef, useState } from 'react';
import { modifyPageObjects, moveObjectToPage } from '../../undo/pageEdits';
import type { Shape, StickyNote } from '../../data/types';
import { useApp } from '../../platform/AppContext';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import type { LayerProps } from './ImageLayer';
import { NoteEdits, type NoteChanges } from './noteEdits';
import { ShapeBar } from './ShapeBar';
import { objectKeys } from './objectKeys';
import { ShapeItem } from './ShapeItem';
import { useArrowMove } from './useArrowMove';
import { useLayerSelection } from './useLayerSelection';
import { useObjectDrag } from './useObjectDrag';
import './objects.css';

type Fields = Partial<StickyNote>;
const changeShape = (shapes: Shape[], id: string, fields: Fields) =>
  shapes.map((s) => (s.id === id ? { ...s, ...fields } : s));

/**
 * The shapes and sticky notes of a live page: the drags of the picture
 * layer, note text saved 700 ms after the last edit, and the shape bar.
 */
export function ShapeLayer({ page, facingPage, interactive }: LayerProps) {
  const app = useApp();
  const appRef = useRef(app);
  appRef.current = app;
  const pageId = page.id;
  const pageIdRef = useRef(pageId);
  pageIdRef.current = pageId;
  const store = (promise: Promise<void>) => appRef.current.saveInBackground(promise);
  const write = (id: string, fields: Fields) =>
    store(modifyPageObjects(pageIdRef.current, (p) => ({ shapes: changeShape(p.shapes, id, fields) })));

  // Note edits shown before they are stored.
  const [noteOverrides, setNoteOverrides] = useState<ReadonlyMap<string, NoteChanges>>(new Map());
  const dropNoteOverride = (id: string) =>
    setNoteOverrides((map) => {
      const next = new Map(map);
      next.delete(id);
      return next;
    });
  const edits = useRef<NoteEdits>(null!);
  edits.current ??= new NoteEdits({
    write: (id, changes) =>
      appRef.current.trackSave(modifyPageObjects(pageIdRef.current, (p) => ({ shapes: changeShape(p.shapes, id, changes) }))),
    written: (id) => dropNoteOverride(id),
    track: (promise) => appRef.current.trackSave(promise),
  });

  useEffect(() => {
    const noteEdits = edits.current;
    const flush = () => noteEdits.flushAll();
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, flush);
    return () => {
      window.removeEventListener(NOTEBOOK_FLUSH_EVENT, flush);
      noteEdits.flushAll();
    };
  }, []);

  const remove = useCallback((id: string) => {
    edits.current.take(id);
    dropNoteOverride(id);
    void store(modifyPageObjects(pageIdRef.current, (p) => ({ shapes: p.shapes.filter((s) => s.id !== id) })));
  }, []);
  const [selected, setSelected] = useLayerSelection('.placed-shape, .shape-bar', remove);
  const { arrowOverrides, keysFor } = useArrowMove<Shape>((sh, fields) => write(sh.id, fields));
  const facingId = facingPage?.id;
  const { overrides, startDrag } = useObjectDrag<Shape>({
    resizeKind: (sh) => sh.kind,
    select: setSelected,
    hasFacingPage: () => facingId !== undefined,
    onDropOnFacing: (sh, fields, point) => {
      setSelected(null);
      // The note's unsaved text goes along with it.
      const carried = edits.current.take(sh.id);
      dropNoteOverride(sh.id);
      void store(moveObjectToPage(pageId, facingId!, 'shapes', sh.id, { ...carried, ...fields, x: point.x, y: point.y }));
    },
    onStore: (sh, fields) => void write(sh.id, fields),
  });

  const shapes = (page.shapes ?? []).map((stored) => ({
    ...stored,
    ...noteOverrides.get(stored.id),
    ...arrowOverrides.get(stored.id),
    ...overrides.get(stored.id),
  }));
  const chosen = interactive ? shapes.find((s) => s.id === selected) : undefined;

  return (
    <div className="shape-layer">
      {shapes.map((sh) => (
        <ShapeItem
          key={sh.id}
          sh={sh}
          selected={selected === sh.id}
          interactive={interactive}
          onDown={(event, mode) => interactive && startDrag(event, sh, mode)}
          onDelete={() => {
            setSelected(null);
            remove(sh.id);
          }}
          onSelect={() => setSelected(sh.id)}
          onEdit={(changes) => {
            setNoteOverrides((map) => new Map(map).set(sh.id, { ...map.get(sh.id), ...changes }));
            edits.current.edit(sh.id, changes);
          }}
          onLeave={() => edits.current.flush(sh.id)}
          keys={objectKeys(keysFor(sh), () => setSelected(sh.id))}
        />
      ))}
      {chosen && <ShapeBar sh={chosen} onChange={(fields) => void write(chosen.id, fields)} />}
    </div>
  );
}

import { useEffect, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { recordInkUndo, registerInkUndo, unregisterInkUndo, type InkUndoController } from '../../undo/journal';
import { updatePage } from '../../data/pages';
import type { Page } from '../../data/types';
import { useApp } from '../../platform/AppContext';
import { NOTEBOOK_FLUSH_EVENT } from '../../platform/constants';
import { INK_HEIGHT, INK_UNDO_LIMIT, INK_WIDTH } from './constants';
import { InkSaver, unsettledInk } from './inkSaver';
import { inkCursor, strokeWidth, touchRingSize } from './inkCursor';
import './ink.css';

interface Point {
  x: number;
  y: number;
}

// Snapshots of the whole canvas; the oldest goes past the limit, for strokes
// and clears alike (each holds 6.8 MB).
function pushSnapshot(stack: ImageData[], snapshot: ImageData) {
  stack.push(snapshot);
  if (stack.length > INK_UNDO_LIMIT) stack.splice(0, stack.length - INK_UNDO_LIMIT);
}

function encodePng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('The drawing could not be encoded'))), 'image/png'),
  );
}

/**
 * Loads the stored drawing onto the canvas; a drawing that cannot be read
 * leaves it empty.
 */
async function drawStored(context: CanvasRenderingContext2D, blob: Blob | null) {
  if (!blob) return;
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    context.drawImage(image, 0, 0, INK_WIDTH, INK_HEIGHT);
  } catch {
    // nothing is reported
  } finally {
    URL.revokeObjectURL(url);
  }
}

/**
 * The drawing surface over one live page: pen and eraser strokes, the
 * layer's own undo of whole-canvas snapshots, and the page's clear request.
 * Mount it once per page id.
 */
export function InkLayer({ page }: { page: Page }) {
  const app = useApp();
  const { pen, activePageId, inkClearSignal } = app;
  const pageId = page.id;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const ringRef = useRef<HTMLDivElement>(null);
  const undoStack = useRef<ImageData[]>([]);
  const redoStack = useRef<ImageData[]>([]);
  // The canvas's place on screen is measured once per stroke: a layout read
  // on every move would slow the drawing.
  const stroke = useRef<{ pointerId: number; last: Point; rect: DOMRect } | null>(null);
  const saver = useRef<InkSaver | null>(null);
  // Strokes and clears wait for the stored drawing: one taken earlier would
  // save a canvas without it.
  const [loaded, setLoaded] = useState(false);
  const lastClear = useRef(inkClearSignal);
  const storedInk = useRef(page.ink);
  const appRef = useRef(app);
  appRef.current = app;

  const context = () => canvasRef.current?.getContext('2d', { willReadFrequently: true }) ?? null;
  const snapshot = (ctx: CanvasRenderingContext2D) => ctx.getImageData(0, 0, INK_WIDTH, INK_HEIGHT);

  useEffect(() => {
    const canvas = canvasRef.current!;
    let active = true;
    const inkSaver = new InkSaver({
      pageId,
      encode: () => encodePng(canvas),
      write: (blob) => updatePage(pageId, { ink: blob }),
      track: (promise) => appRef.current.trackSave(promise),
    });
    saver.current = inkSaver;
    void (async () => {
      // A layer of this page that just closed may still be saving a newer drawing.
      const carried = await unsettledInk(pageId);
      if (!active) return;
      const ctx = canvas.getContext('2d', { willReadFrequently: true });
      if (ctx) await drawStored(ctx, carried ?? storedInk.current);
      if (active) setLoaded(true);
    })();

    const step = (from: ImageData[], to: ImageData[]): boolean => {
      const ctx = canvasRef.current ? context() : null;
      const restored = from.pop();
      if (!ctx || !restored) {
        if (restored) from.push(restored);
        return false;
      }
      to.push(snapshot(ctx));
      ctx.putImageData(restored, 0, 0);
      inkSaver.request();
      return true;
    };
    const controller: InkUndoController = {
      undo: () => step(undoStack.current, redoStack.current),
      redo: () => step(redoStack.current, undoStack.current),
    };
    registerInkUndo(pageId, controller);
    const flush = () => inkSaver.flush();
    window.addEventListener(NOTEBOOK_FLUSH_EVENT, flush);
    return () => {
      active = false;
      window.removeEventListener(NOTEBOOK_FLUSH_EVENT, flush);
      unregisterInkUndo(pageId, controller);
      inkSaver.dispose();
      saver.current = null;
    };
  }, [pageId]);

  // Only the active page's layer clears; every layer remembers the counter,
  // so a layer that becomes active later does not clear.
  useEffect(() => {
    if (inkClearSignal === lastClear.current || !loaded) return;
    lastClear.current = inkClearSignal;
    if (activePageId !== pageId) return;
    const ctx = context();
    if (!ctx) return;
    pushSnapshot(undoStack.current, snapshot(ctx));
    redoStack.current = [];
    recordInkUndo(pageId);
    ctx.clearRect(0, 0, INK_WIDTH, INK_HEIGHT);
    saver.current?.request();
    // The active page is judged when the request comes, not when it changes.
  }, [inkClearSignal, loaded]);

  const toCanvas = (event: ReactPointerEvent<HTMLCanvasElement>, rect: DOMRect): Point => {
    return {
      x: ((event.clientX - rect.left) / rect.width) * INK_WIDTH,
      y: ((event.clientY - rect.top) / rect.height) * INK_HEIGHT,
    };
  };

  const moveRing = (event: ReactPointerEvent<HTMLCanvasElement>, p: Point, rect: DOMRect) => {
    const ring = ringRef.current;
    if (!ring || event.pointerType !== 'touch') return;
    // The ring sits inside the page, which the view may scale: its size in
    // page pixels is its screen size divided by that scale.
    const zoom = rect.width / event.currentTarget.offsetWidth || 1;
    const size = touchRingSize(pen.size, rect.width) / zoom;
    const x = (p.x / INK_WIDTH) * event.currentTarget.offsetWidth;
    const y = (p.y / INK_HEIGHT) * event.currentTarget.offsetHeight;
    ring.style.width = `${size}px`;
    ring.style.height = `${size}px`;
    ring.style.transform = `translate(${x - size / 2}px, ${y - size / 2}px)`;
    ring.style.opacity = '1';
  };

  const segmentTo = (event: ReactPointerEvent<HTMLCanvasElement>, p: Point) => {
    const ctx = context();
    const current = stroke.current;
    if (!ctx || !current) return;
    const from = current.last;
    ctx.save();
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.globalCompositeOperation = pen.tool === 'eraser' ? 'destination-out' : 'source-over';
    ctx.strokeStyle = pen.color;
    ctx.lineWidth = strokeWidth(pen.tool, pen.size, event.pointerType, event.pressure);
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(p.x, p.y);
    ctx.stroke();
    ctx.restore();
    current.last = p;
    if (pen.tool === 'eraser') moveRing(event, p, current.rect);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (pen.tool === 'off' || stroke.current || !loaded) return;
    const ctx = context();
    if (!ctx) return;
    event.preventDefault();
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // the stroke goes on without capture
    }
    const rect = event.currentTarget.getBoundingClientRect();
    const p = toCanvas(event, rect);
    pushSnapshot(undoStack.current, snapshot(ctx));
    redoStack.current = [];
    recordInkUndo(pageId);
    stroke.current = { pointerId: event.pointerId, last: p, rect };
    segmentTo(event, p);
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (stroke.current?.pointerId !== event.pointerId) return;
    segmentTo(event, toCanvas(event, stroke.current.rect));
  };

  const endStroke = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (stroke.current?.pointerId !== event.pointerId) return;
    stroke.current = null;
    if (ringRef.current) ringRef.current.style.opacity = '0';
    saver.current?.request();
  };

  const drawing = pen.tool !== 'off';
  return (
    <>
      <canvas
        ref={canvasRef}
        className={`ink-layer${drawing ? ' drawing' : ''}`}
        width={INK_WIDTH}
        height={INK_HEIGHT}
        style={drawing ? { cursor: inkCursor(pen.tool, pen.size, pen.color) } : undefined}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endStroke}
        onPointerCancel={endStroke}
        onLostPointerCapture={endStroke}
      />
      {pen.tool === 'eraser' && <div ref={ringRef} className="eraser-indicator" aria-hidden="true" />}
    </>
  );
}

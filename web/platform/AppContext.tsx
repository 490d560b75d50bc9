import type { Editor } from '@tiptap/core';
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import type { MutableRefObject, ReactNode } from 'react';
import { isDesktopApp } from './appInfo';
import { bannerMessage, type BannerMessage } from './banner';
import { saveFailedMessage } from './constants';
import { errorMessage } from './errors';
import { readReduceMotion, storeReduceMotion } from './reduceMotion';
import { createSaveTracker, flushPendingSaves } from './saveTracker';

export type SaveState = 'saved' | 'saving';

export interface PenSettings {
  tool: 'off' | 'pen' | 'eraser';
  /** 1 to 12. */
  size: number;
  color: string;
}

/** The style that typing continues with; each field optional. */
export interface TypingStyle {
  fontSize?: string;
  fontFamily?: string;
  color?: string;
}

export interface AppContextValue {
  saveState: SaveState;
  trackSave: <T>(promise: Promise<T>) => Promise<T>;
  /**
   * Has every open editor write its pending text, then settles once no
   * tracked save runs (text the flow is still moving between pages too).
   */
  flushSaves: () => Promise<void>;
  /** Counts a write nobody waits for as a running save and shows its failure
   * in the banner; settles (never rejects) once the write has. */
  saveInBackground: (write: Promise<unknown>) => Promise<void>;
  /** The newest background write that failed, until its banner closes. */
  saveFailure: BannerMessage | null;
  dismissSaveFailure: () => void;
  activeEditor: Editor | null;
  setActiveEditor: (editor: Editor | null) => void;
  activePageId: string | null;
  setActivePageId: (id: string | null) => void;
  reduceMotion: boolean;
  setReduceMotion: (on: boolean) => void;
  pen: PenSettings;
  /** Merges the given fields into the current pen. */
  setPen: (changes: Partial<PenSettings>) => void;
  inkClearSignal: number;
  requestInkClear: () => void;
  /**
   * Changed in place by the toolbar and the page editors; a change re-renders
   * nothing.
   */
  typingStyle: MutableRefObject<TypingStyle>;
}

export const DEFAULT_PEN: PenSettings = { tool: 'off', size: 3, color: '#2a2a2a' };

export const AppContext = createContext<AppContextValue | null>(null);

/** Provides the shared application state to the notice bar and the screens. */
export function AppProvider({ children }: { children: ReactNode }) {
  const [saveState, setSaveState] = useState<SaveState>('saved');
  const [activeEditor, setActiveEditor] = useState<Editor | null>(null);
  const [activePageId, setActivePageId] = useState<string | null>(null);
  const [reduceMotion, setReduceMotionState] = useState(readReduceMotion);
  const [pen, setPenState] = useState<PenSettings>(DEFAULT_PEN);
  const [inkClearSignal, setInkClearSignal] = useState(0);
  const typingStyle = useRef<TypingStyle>({});
  const tracker = useRef(createSaveTracker((busy) => setSaveState(busy ? 'saving' : 'saved'))).current;
  const [saveFailure, setSaveFailure] = useState<BannerMessage | null>(null);
  const saveInBackground = useCallback(
    (write: Promise<unknown>) =>
      tracker.track(write).then(
        () => undefined,
        (error: unknown) => setSaveFailure(bannerMessage('error', saveFailedMessage(errorMessage(error, '')))),
      ),
    [tracker],
  );
  const dismissSaveFailure = useCallback(() => setSaveFailure(null), []);
  const flushSaves = useCallback(() => flushPendingSaves(tracker), [tracker]);

  const setReduceMotion = useCallback((on: boolean) => {
    setReduceMotionState(on);
    storeReduceMotion(on);
  }, []);
  const setPen = useCallback((changes: Partial<PenSettings>) => setPenState((p) => ({ ...p, ...changes })), []);
  const requestInkClear = useCallback(() => setInkClearSignal((n) => n + 1), []);

  // The host asks before the window closes (or the app restarts): every open
  // editor writes its pending text and the window waits for those saves.
  const closeHandler = useRef<(() => Promise<void>) | null>(null);
  useEffect(() => {
    if (!isDesktopApp) return;
    let active = true;
    const handler = () => flushPendingSaves(tracker);
    const services = import('./shellServices');
    void services.then((s) => {
      if (!active) return;
      closeHandler.current = handler;
      s.setCloseHandler(handler);
    });
    return () => {
      active = false;
      // Only this mount's own handler: a later mount may have set its own.
      void services.then((s) => {
        if (closeHandler.current !== handler) return;
        closeHandler.current = null;
        s.setCloseHandler(null);
      });
    };
  }, [tracker]);

  const value = useMemo<AppContextValue>(
    () => ({
      saveState,
      trackSave: tracker.track,
      flushSaves,
      saveInBackground,
      saveFailure,
      dismissSaveFailure,
      activeEditor,
      setActiveEditor,
      activePageId,
      setActivePageId,
      reduceMotion,
      setReduceMotion,
      pen,
      setPen,
      inkClearSignal,
      requestInkClear,
      typingStyle,
    }),
    [saveState, tracker, flushSaves, saveInBackground, saveFailure, dismissSaveFailure, activeEditor, activePageId, reduceMotion, setReduceMotion, pen, setPen, inkClearSignal, requestInkClear],
  );
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp outside provider');
  return value;
}

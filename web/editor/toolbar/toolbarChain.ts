import type { ChainedCommands, Editor } from '@tiptap/core';
import { applyToSpreadSelection, getSpreadSelection } from '../spreadSelection';

type Recorded = { name: string; args: unknown[] };

/**
 * A stand-in for a command chain that records its commands; `run` replays
 * them on every range of the selection across the spread as one undo step.
 */
function spreadRecorder(): ChainedCommands {
  const recorded: Recorded[] = [];
  const proxy: ChainedCommands = new Proxy({} as ChainedCommands, {
    get(_target, name) {
      if (name === 'run') {
        return () =>
          applyToSpreadSelection((chain) =>
            recorded.reduce((c, { name: command, args }) => {
              const fn = (c as unknown as Record<string, (...a: unknown[]) => ChainedCommands>)[command];
              return fn(...args);
            }, chain),
          );
      }
      return (...args: unknown[]) => {
        recorded.push({ name: String(name), args });
        return proxy;
      };
    },
  });
  return proxy;
}

/**
 * The chain every text command of the toolbar runs through: over the whole
 * selection across the spread while there is one, else the editor's own
 * chain with the focus given back first. Null when neither exists.
 */
export function toolbarChain(editor: Editor | null): ChainedCommands | null {
  if (getSpreadSelection()) return spreadRecorder();
  if (!editor || editor.isDestroyed) return null;
  return editor.chain().focus();
}

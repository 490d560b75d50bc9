// The name-clash protocol: restore asks, the prompt mounted by the root
// answers, and a batch of files may remember an answer given for all.

import type { ClashAnswer, ClashChoice, ClashInfo, ClashMemo } from './types';

type ClashPrompt = (info: ClashInfo) => Promise<ClashAnswer>;

// Filled while the name-clash prompt is mounted.
let clashPrompt: ClashPrompt | null = null;

export function setClashPrompt(prompt: ClashPrompt | null): void {
  clashPrompt = prompt;
}

export function createClashMemo(): ClashMemo {
  return { remembered: null };
}

/**
 * The memo's remembered choice, else the prompt's answer; with no prompt
 * mounted the notebook is added under its numbered title.
 */
export async function askNameClash(info: ClashInfo, memo: ClashMemo): Promise<ClashChoice> {
  if (memo.remembered !== null) return memo.remembered;
  if (!clashPrompt) return 'add';
  const answer = await clashPrompt(info);
  if (answer.all) memo.remembered = answer.choice;
  return answer.choice;
}

import { TOO_LARGE_TO_READ_BACK } from './constants';
import type { MirrorResult } from './folderMirror';

/** The one-sentence summary of a pass, e.g. "2 notebooks saved to the folder." */
export function mirrorResultSentence(result: MirrorResult): string {
  const clauses = [`${result.written} notebook${result.written === 1 ? '' : 's'} saved to the folder`];
  if (result.added.length) clauses.push(`${result.added.length} added from it (${result.added.join(', ')})`);
  if (result.skipped.length) clauses.push(`skipped ${result.skipped.join(', ')} (not a Quillhaven backup file)`);
  const tooLarge = result.tooLarge ?? [];
  const retried = result.failed.filter((title) => !tooLarge.includes(title));
  if (retried.length) clauses.push(`could not save ${retried.join(', ')} (it will be tried again)`);
  if (tooLarge.length) clauses.push(`could not save ${tooLarge.join(', ')} (${TOO_LARGE_TO_READ_BACK})`);
  return `${clauses.join('; ')}.`;
}

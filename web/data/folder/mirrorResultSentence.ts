import type { MirrorResult } from './folderMirror';

/// The one-sentence summary of a pass, e.g. "2 notebooks saved to the folder."
export function mirrorResultSentence(result: MirrorResult): string {
  const clauses = [`${result.written} notebook${result.written === 1 ? '' : 's'} saved to the folder`];
  if (result.added.length) clauses.push(`${result.added.length} added from it (${result.added.join(', ')})`);
  if (result.skipped.length) clauses.push(`skipped ${result.skipped.join(', ')} (not a Quillhaven backup file)`);
  if (result.failed.length) clauses.push(`could not save ${result.failed.join(', ')} (it will be tried again)`);
  return `${clauses.join('; ')}.`;
}

// One entry of a step applied by the applier of its kind.

import { applyInk } from './inkStep';
import { liveEditor, type Direction, type JournalEntry, type Outcome, type PageJournal } from './journalState';
import { applyMeta } from './metaStep';
import { applyObjects } from './objectsStep';
import { applyInEditor, applyStoredText } from './textStep';

const outcome = (done: boolean): Outcome => (done ? 'applied' : 'failed');

export async function applyJournalEntry(
  pageId: string,
  journal: PageJournal,
  entry: JournalEntry,
  direction: Direction,
): Promise<Outcome> {
  switch (entry.kind) {
    case 'text': {
      const editor = liveEditor(pageId);
      if (!editor) return outcome(!!entry.stored && (await applyStoredText(pageId, journal, entry.stored, direction)));
      return applyInEditor(journal, editor, direction);
    }
    case 'meta':
      return outcome(await applyMeta(pageId, journal, direction));
    case 'ink':
      return outcome(journal.ink ? await applyInk(journal.ink, direction) : false);
    case 'objects':
      return outcome(entry.ref ? await applyObjects(pageId, entry.ref, direction) : false);
  }
}

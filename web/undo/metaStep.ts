// Undoing and redoing a change of a page's details (date, title, tags and
// whether their rows show): the page's record gets the other side back and
// the open page hears of it.

import { META_RESTORED_EVENT } from './constants';
import { db } from '../data/db';
import type { Page } from '../data/types';
import type { Direction, PageJournal, PageMetaSnapshot } from './journalState';

export function snapshotPageMeta(page: Page): PageMetaSnapshot {
  return {
    date: page.date,
    title: page.title,
    tags: [...page.tags],
    showDate: page.showDate,
    showTitle: page.showTitle,
    showTags: page.showTags,
  };
}

async function restorePageMeta(pageId: string, snap: PageMetaSnapshot) {
  await db.pages.update(pageId, { ...snap, tags: [...snap.tags], updatedAt: Date.now() });
  window.dispatchEvent(new CustomEvent(META_RESTORED_EVENT, { detail: { pageId, snap } }));
}

export async function applyMeta(pageId: string, journal: PageJournal, direction: Direction): Promise<boolean> {
  const page = await db.pages.get(pageId);
  if (!page) return false;
  if (direction === 'undo') {
    const item = journal.metaU.pop();
    if (!item) return false;
    item.after = snapshotPageMeta(page);
    journal.metaR.push(item);
    await restorePageMeta(pageId, item.before);
  } else {
    const item = journal.metaR.pop();
    if (!item?.after) return false;
    journal.metaU.push(item);
    await restorePageMeta(pageId, item.after);
  }
  return true;
}

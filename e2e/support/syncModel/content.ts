// What the suite writes into notebooks: every edit adds one token that no
// other edit uses, so a notebook's tokens tell which edits it holds, and its
// pages' HTML tell one version from another.
import { BACKUP_FORMAT, BACKUP_VERSION } from '../../../web/data/constants';

const TOKEN = /tok-\d+-\d+/g;

/** Hands out the tokens of one seed. */
export class TokenSource {
  private next = 0;
  constructor(private readonly seed: number) {}

  take(): string {
    this.next += 1;
    return `tok-${this.seed}-${this.next}`;
  }
}

export function tokenHtml(token: string): string {
  return `<p>${token}</p>`;
}

/** The content of a notebook or document: its pages' HTML in page order. */
export type Content = string[];

/** One text per content, equal only for equal pages. */
export function contentKey(pages: Content): string {
  return JSON.stringify(pages);
}

export function contentTokens(pages: Content): Set<string> {
  return new Set(pages.flatMap((html) => html.match(TOKEN) ?? []));
}

/** Whether every token of `part` is in `whole`. */
export function holdsAll(whole: Set<string>, part: Set<string>): boolean {
  for (const token of part) if (!whole.has(token)) return false;
  return true;
}

export interface DiaryFields {
  id: string;
  title: string;
  pages: Content;
  updatedAt: number;
}

/** A `.diary` document as another computer would write it. */
export function diaryDocument(fields: DiaryFields): Buffer {
  const time = fields.updatedAt;
  const doc = {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    notebook: {
      id: fields.id,
      title: fields.title,
      owner: '',
      startDate: '',
      theme: 'classic',
      createdAt: time,
      updatedAt: time,
    },
    pages: fields.pages.map((contentHTML, index) => ({
      pageNumber: index + 1,
      title: '',
      date: '',
      contentHTML,
      tags: [],
      bookmarked: false,
      createdAt: time,
      updatedAt: time,
      ink: null,
      images: [],
      shapes: [],
    })),
  };
  return Buffer.from(JSON.stringify(doc));
}

/** The title and pages of a `.diary` document; null for anything else. */
export function readDiary(bytes: Buffer): { title: string; pages: Content } | null {
  try {
    const doc = JSON.parse(bytes.toString('utf8'));
    if (doc?.format !== BACKUP_FORMAT || !Array.isArray(doc.pages)) return null;
    const pages = [...doc.pages].sort((a, b) => a.pageNumber - b.pageNumber);
    return { title: String(doc.notebook?.title ?? ''), pages: pages.map((page) => String(page.contentHTML ?? '')) };
  } catch {
    return null;
  }
}
